/*
 * Tests IsUrlReachable against a small server on the loopback interface, and LoadHtmlString on a
 * text browser. The server lives in the thread of the test, so it can answer only while
 * IsUrlReachable lets events run.
 */
#include "framework/gui/internet.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// A local server that answers every request with the status line given (or stays silent).
class TStatusServer {
public:
    explicit TStatusServer(QByteArray statusLine) : Status_(std::move(statusLine))
    {
        // No port is named, so the system picks a free one and Address() reads it back.
        Server_.listen(QHostAddress::LocalHost);
        QObject::connect(&Server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting clients, so the queue is
            // emptied until it gives null.
            while (QTcpSocket* socket = Server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (Status_.isEmpty())
                        return;
                    // The length of 2 matches the body "ok".
                    socket->write("HTTP/1.1 " + Status_ + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    // The socket closes only after the pending answer has been written.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    std::string Address(bool withScheme = true) const
    {
        return (withScheme ? "http://" : "") + std::string("127.0.0.1:") +
               std::to_string(Server_.serverPort()) + "/page";
    }

private:
    QByteArray Status_;
    QTcpServer Server_;
};

TEST(IsUrlReachable, OkAndAuthenticationRequiredCountAsReachable)
{
    const struct {
        const char* Status;
        bool Reachable;
    } cases[] = {
        {"200 OK", true},
        {"401 Unauthorized", true},
        {"404 Not Found", false},
        {"500 Internal Server Error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        TStatusServer server(c.Status);
        EXPECT_EQ(IsUrlReachable(server.Address()), c.Reachable);
    }
    TStatusServer server("200 OK");
    EXPECT_TRUE(IsUrlReachable(server.Address(false))) << "http:// is put in front";
}

TEST(IsUrlReachable, NeverWaitsLongerThanTheTimeOut)
{
    TStatusServer silent("");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(IsUrlReachable(silent.Address(), 500));
    // The limit asked for is 500 ms; the other 1500 ms are slack for a slow machine.
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(IsUrlReachable, OtherSchemesAndBrokenAddressesAreNotAsked)
{
    for (const char* address : {"", "file:///etc/passwd", "ftp://127.0.0.1/", "http://", "http://exa mple.com"})
        EXPECT_FALSE(IsUrlReachable(address, 500)) << address;
}

TEST(LoadHtmlString, ShowsTheText)
{
    QTextBrowser browser;
    LoadHtmlString(&browser, "<p>Survey <b>info</b></p>");
    EXPECT_EQ(browser.toPlainText(), "Survey info");
    // A null browser must be accepted; with no expectation here, only a crash would fail the test.
    LoadHtmlString(nullptr, "<p>ignored</p>");
}

} // namespace
