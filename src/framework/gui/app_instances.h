#pragma once
// One running program per user: the first start listens on a local socket, a second start
// hands its command line to it and ends.
//
// The socket lies in $XDG_RUNTIME_DIR (a folder only the user can reach) or, without it, is
// made reachable by the user only, so no other user can hand in command lines. A command line
// goes only to a program of the same user, never to a socket another user made. A socket left
// by a crashed program is removed when nobody answers on it; two programs started together
// take turns at this, so that one of them runs and the other hands over to it.
#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class TQORAppInstances : public QObject {
    Q_OBJECT
public:
    // The name is a plain name ("qor-analyzer"); tests give each their own.
    explicit TQORAppInstances(QString name, QObject* parent = nullptr);
    ~TQORAppInstances() override;

    // The name for the current user: QOR_INSTANCE_NAME when set, else "qor-analyzer-<uid>".
    static QString DefaultName();
    // Where the socket lies: inside $XDG_RUNTIME_DIR when set, else the plain name.
    QString ServerPath() const;

    // Hands the arguments, expanded against the base folder, to a running program; whether
    // one took them.
    bool SendToRunning(const QStringList& args, const QString& baseDir) const;
    // Starts listening, taking over a socket nobody answers on; whether this is now the
    // running program.
    bool Listen();
    bool IsListening() const;

    // A list of strings as sent over the socket: their count, then each one's length and its
    // UTF-8 bytes, all counts as 32-bit big-endian numbers.
    static QByteArray Encode(const QStringList& list);
    // Reads a complete message; false while it is incomplete, and for a malformed one (then
    // malformed is set).
    static bool Decode(const QByteArray& data, QStringList& list, bool& malformed);

signals:
    // A command line received from a second start, in its order.
    void CmdLineReceived(const QStringList& args);

private:
    void Accept();
    void Read(QLocalSocket* socket);

    QString Name_;
    QPointer<QLocalServer> Server_;
};
