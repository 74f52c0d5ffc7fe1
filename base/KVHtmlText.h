#pragma once
#include <string>

namespace KV
{
    /// `text` safe as the content or an attribute value of an HTML element: "&", "<", ">", """ and "'"
    /// become character references; everything else, line breaks included, passes unchanged.
    std::string html_escape_text(const std::string& text);
}
