#pragma once
// Internet helpers: whether a web address answers, and HTML text shown in a browser control.
#include <string>

class QTextBrowser;

// Whether the address answers with HTTP status 200 or 401. An address without "://" gets
// "http://" in front; only http and https are asked. Waits at most the time-out (while the
// event loop keeps running) and answers false when it passes.
bool IsUrlReachable(const std::string& address, int timeoutMs = 3000);

// Shows the HTML text in the browser; a missing browser is ignored.
void LoadHtmlString(QTextBrowser* browser, const std::string& html);
