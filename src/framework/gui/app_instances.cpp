#include "framework/gui/app_instances.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 3000;
// Limits of a message, so that a broken peer cannot make us hold much.
constexpr quint32 MaxArgs = 4096;
constexpr qsizetype MaxMessage = 4 * 1024 * 1024;

// Whether the program at the other end of a connected socket runs as this user. A socket
// in a shared folder such as /tmp may have been made by anybody, and a command line handed
// to it would reach another user's program while ours ended.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof(peer))
        return false;
    return peer.uid == ::getuid();
}

} // namespace

TQORAppInstances::TQORAppInstances(QString name, QObject* parent) : QObject(parent), Name_(std::move(name)) {}

TQORAppInstances::~TQORAppInstances()
{
    if (Server_)
        Server_->close();
}

QString TQORAppInstances::DefaultName()
{
    const QByteArray own = qgetenv("QOR_INSTANCE_NAME");
    if (!own.isEmpty())
        return QString::fromLocal8Bit(own);
    return QString("qor-analyzer-%1").arg(::getuid());
}

QString TQORAppInstances::ServerPath() const
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(Name_ + ".sock");
    return Name_;
}

QByteArray TQORAppInstances::Encode(const QStringList& list)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(list.size());
    for (const QString& s : list) {
        const QByteArray utf8 = s.toUtf8();
        out << quint32(utf8.size());
        out.writeRawData(utf8.constData(), static_cast<int>(utf8.size()));
    }
    return data;
}

bool TQORAppInstances::Decode(const QByteArray& data, QStringList& list, bool& malformed)
{
    malformed = false;
    list.clear();
    auto number = [&data](qsizetype at, quint32& value) {
        if (at + 4 > data.size())
            return false;
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
        value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        return true;
    };
    quint32 count = 0;
    if (!number(0, count))
        return false;
    if (count > MaxArgs) {
        malformed = true;
        return false;
    }
    qsizetype at = 4;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!number(at, length))
            return false;
        at += 4;
        if (length > MaxMessage) {
            malformed = true;
            return false;
        }
        if (at + qsizetype(length) > data.size())
            return false;
        list << QString::fromUtf8(data.constData() + at, qsizetype(length));
        at += length;
    }
    return true;
}

bool TQORAppInstances::SendToRunning(const QStringList& args, const QString& baseDir) const
{
    QLocalSocket socket;
    socket.connectToServer(ServerPath());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return false;
    if (!PeerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    QStringList expanded;
    const QDir base(baseDir);
    for (const QString& arg : args)
        expanded << QDir::cleanPath(base.absoluteFilePath(arg));
    socket.write(Encode(expanded));
    bool written = true;
    while (written && socket.bytesToWrite() > 0)
        written = socket.waitForBytesWritten(WriteTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(WriteTimeoutMs);
    return written;
}

bool TQORAppInstances::Listen()
{
    if (IsListening())
        return true;
    const QString path = ServerPath();
    // Two programs started at once would both find nobody answering, and the later one would
    // remove the earlier one's socket: both would run, the earlier one out of reach. The
    // lock makes one look and listen before the other looks.
    const QString lockPath = QFileInfo(path).isAbsolute() ? path + ".lock" : QDir::temp().filePath(path + ".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(10 * ConnectTimeoutMs);
    (void)lock.tryLock(5 * ConnectTimeoutMs); // a lock that cannot be had keeps nobody from starting
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(ConnectTimeoutMs)) {
            // Another user's program there is no running program of ours: nothing goes to it.
            if (PeerIsThisUser(probe)) {
                probe.disconnectFromServer();
                return false; // somebody runs already
            }
            probe.abort();
        }
    }
    // No program of ours answers: whatever socket is left there belongs to a program that
    // ended, or it is another user's, which only that user (or the superuser) can remove.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    Server_ = server;
    connect(server, &QLocalServer::newConnection, this, &TQORAppInstances::Accept);
    return true;
}

bool TQORAppInstances::IsListening() const { return Server_ && Server_->isListening(); }

void TQORAppInstances::Accept()
{
    while (QLocalSocket* socket = Server_ ? Server_->nextPendingConnection() : nullptr) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Read(socket);
            socket->deleteLater();
        });
        Read(socket);
    }
}

void TQORAppInstances::Read(QLocalSocket* socket)
{
    if (socket->property("qorDone").toBool())
        return;
    const QByteArray buffer = socket->property("qorBuffer").toByteArray() + socket->readAll();
    QStringList args;
    bool malformed = false;
    const bool complete = Decode(buffer, args, malformed);
    if (malformed || buffer.size() > MaxMessage) {
        socket->setProperty("qorDone", true);
        socket->abort();
        return;
    }
    if (!complete) {
        socket->setProperty("qorBuffer", buffer);
        return;
    }
    socket->setProperty("qorDone", true);
    socket->setProperty("qorBuffer", QByteArray());
    // Handed on from the event loop, not from inside the socket's signal: the work on a command
    // line processes events, in which the sender's disconnection deletes the socket while its
    // signal is still being delivered.
    QMetaObject::invokeMethod(this, [this, args] { emit CmdLineReceived(args); }, Qt::QueuedConnection);
}
