/*
 * Turns quit, link and mail requests into call-log entries and builds the mailto link.
 * compose_mail gets its link from mail_link and hands it to open_url, so one mail leaves both a
 * "mail" and a "link" record, and links() picks the latter out of the same log.
 */
#include "platform/services/Application.h"

namespace uw {

void Application::quit() {
    quit_requested_ = true;
    calls_.add("quit");
}

void Application::open_url(const std::string& url) { calls_.add("link", url); }

std::string Application::compose_mail(const std::string& to, const std::string& subject,
                                      const std::string& body) {
    std::string link = mail_link(to, subject, body);
    calls_.add("mail", link);
    open_url(link);
    return link;
}

std::string Application::mail_link(const std::string& to, const std::string& subject,
                                   const std::string& body) {
    return "mailto:" + to + "?subject=" + escape_mail_text(subject) + "&body=" + escape_mail_text(body);
}

std::vector<std::string> Application::links() const {
    std::vector<std::string> out;
    for (const CallRecord& r : calls_.records())
        if (r.what == "link") out.push_back(r.detail);
    return out;
}

std::string escape_url(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Unsigned, because a negative char would shift to a negative index into hex. Byte 0xE9
        // gives digits 14 and 9, so "%E9".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '*';
        if (plain) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string escape_mail_text(std::string_view text) {
    const std::string escaped = escape_url(text);
    std::string out;
    out.reserve(escaped.size());
    for (const char c : escaped) {
        // A second pass is enough: "a+b c" arrives here as "a%2Bb+c" and leaves as "a%2Bb%20c".
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

}  // namespace uw
