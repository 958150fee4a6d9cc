/*
 * Sends a GET to a web address and judges it by the HTTP status alone, and puts HTML text into a
 * text browser. The wait is a nested event loop that ends at whichever comes first: usable
 * headers, the end of the reply or the timer.
 */
#include "framework/gui/internet.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

bool IsUrlReachable(const std::string& address, int timeoutMs)
{
    if (!QCoreApplication::instance() || address.empty())
        return false;
    QString text = QString::fromStdString(address).trimmed();
    if (!text.contains("://"))
        text.prepend("http://");
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);

    int status = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The status line is all that is needed: stop as soon as the headers are in.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A redirect's own status is passed over, so the loop goes on until later headers or the
        // end of the reply come in.
        if (code.isValid() && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull()) {
            status = code.toInt();
            loop.quit();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        if (status == 0)
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // For a reply that is already finished there is nothing left to wait for, and its status is
    // read at once.
    if (!reply->isFinished())
        loop.exec();
    else
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Drops a body still on its way. Aborting can emit finished, whose lambda uses status and
    // loop, so both must still be alive here.
    reply->abort();
    delete reply;
    return status == 200 || status == 401;
}

void LoadHtmlString(QTextBrowser* browser, const std::string& html)
{
    if (!browser)
        return;
    browser->setHtml(QString::fromStdString(html));
}
