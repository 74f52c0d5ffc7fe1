#pragma once
#include <juce_graphics/juce_graphics.h>

// Pictures decoded on their first use. The start-up reads hundreds of profile pictures of which a
// session shows a few; a PNG whose structure is sound becomes an image of its stated size and pixel
// format at once, and its pixels are decoded the first time anything reads or draws them. Every copy
// of the image shares that one decoding, so every caller sees the same pixels (and images still
// compare with ==). Safe on any thread.
namespace KV
{
    /// The picture in `bytes`, as the framework's decoder gives it: decoded on first use when the bytes
    /// are a structurally sound PNG (signature, header, intact chunks up to the end chunk), else decoded
    /// now. Bytes that hold no picture, and damaged PNG bytes, give a null image; a sound PNG whose
    /// data does not inflate to its rows is blank (transparent or black) in its stated size.
    juce::Image decode_picture_lazily(const juce::MemoryBlock& bytes);

    /// As above, the image keeping `bytes` themselves rather than a copy; `bytes` may be left empty.
    juce::Image decode_picture_lazily(juce::MemoryBlock&& bytes);

    /// The picture in `bytes`, decoded now by the framework's decoder (a null image when it fails).
    juce::Image decode_picture_now(const juce::MemoryBlock& bytes);

    /// Whether `image` still waits for its first use (false for every other image).
    bool is_waiting_to_be_decoded(const juce::Image& image);
}
