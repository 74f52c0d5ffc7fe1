/*
 * Escapes text for HTML in one pass over the input, so ampersands it writes are never escaped
 * again.
 */
#include "KVHtmlText.h"

std::string KV::html_escape_text(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // Bytes of multi-byte UTF-8 characters land here and stay intact.
            default: out += c;
        }
    }
    return out;
}
