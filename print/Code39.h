#pragma once
#include <string>
#include <vector>

// Code 39 barcodes as rows of inline PNG images, for the printed pages of kv and the barcode sheets of
// kv-admin:
//
//     for (const auto& image : KV::get_code39_images("12345-1"))
//         html << "<img alt=\"\" src=\"data:image/png;base64," << image << "\" />\r\n";
namespace KV
{
    /// The barcode of `text` as Base64 PNG texts (standard alphabet, "=" padding, no line breaks, no
    /// "data:" prefix), to be set side by side in this order: the quiet zone, the start symbol, one
    /// image per byte of the upper-cased text, the stop symbol, the quiet zone. Code 39 covers the
    /// digits, the letters (lower case is upper-cased), "-", "." and the blank; no check character is
    /// added. Any other byte (also "*", "$", "/", "+", "%" and each byte of a multi-byte character) is
    /// logged at error ("no code39 image available for ...") and left out, so the result is always a
    /// well-formed barcode of the remaining characters: n + 4 images for n encodable bytes.
    ///
    /// Every image is a 135 × 135 pixel PNG with a 1-bit palette: a symbol's nine elements (narrow 9
    /// pixels, wide 24) and a 9-pixel gap, bars opaque black, spaces and the gap transparent; the
    /// quiet zone is wholly transparent. The images are made once, on the first call, from the
    /// standard's patterns; the first call may come from any thread. Never throws for any text.
    std::vector<std::string> get_code39_images(std::string text);
}
