#pragma once
#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "KVChildProcess.h"

namespace KVTest
{
    /// What `program` (searched on the PATH) wrote on its standard output; the empty text when it could
    /// not start or failed.
    inline std::string output_of(const std::string& program, const std::vector<std::string>& arguments)
    {
        KV::ChildProcess child;
        KV::ChildProcess::Streams streams;
        streams.capture_output = true;
        if (child.start_searching_path(program, arguments, streams) != 0)
            return {};
        return child.wait() == 0 ? child.output() : std::string();
    }

    inline std::string without_blanks(std::string text)
    {
        text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char ch) { return std::isspace(ch) != 0; }),
                   text.end());
        return text;
    }

    /// How often `part` stands in `text`, counted without overlaps.
    inline int count_of(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    /// The value of the attribute `name` in one tag of pdftotext's -bbox output ("0" when it has none).
    inline std::string attribute_of(const std::string& tag, const std::string& name)
    {
        const auto at = tag.find(" " + name + "=\"");
        if (at == std::string::npos)
            return "0";
        const auto start = at + name.size() + 3;
        return tag.substr(start, tag.find('"', start) - start);
    }

    /// A page file as the printer gets it: rendered to PDF by the default renderer.
    struct PrintedPage
    {
        /// Its text in the order it was drawn, blanks and line ends removed (a wrapped text reads whole).
        std::string text;
        /// Every word as the reader sees it, in the order drawn: a word broken over two lines reads as two.
        std::vector<std::string> words;
        /// Each word that lies outside the printable area, its first 40 bytes with its length, and its
        /// left and right edge in points.
        std::vector<std::string> words_off_the_area;
    };

    /// `html` rendered to a PDF beside it and read back. `margin_mm` is the page's margin at the left and
    /// the right as its style sheet sets it: the printable area lies between.
    inline PrintedPage print_page(const juce::File& html, double margin_mm)
    {
        const auto pdf = html.withFileExtension("pdf").getFullPathName().toStdString();
        EXPECT_EQ(output_of("weasyprint", {"--quiet", html.getFullPathName().toStdString(), pdf}), "");
        PrintedPage page;
        page.text = without_blanks(output_of("pdftotext", {"-raw", pdf, "-"}));
        const double margin = margin_mm / 25.4 * 72;
        // Read without regular expressions: a word of a few thousand letters would take the library's
        // recursive matcher as many frames deep.
        double width = 0;
        std::istringstream lines(output_of("pdftotext", {"-bbox", pdf, "-"}));
        for (std::string line; std::getline(lines, line);)
        {
            if (line.find("<page ") != std::string::npos)
                width = std::stod(attribute_of(line, "width"));
            else if (const auto open = line.find("<word "); open != std::string::npos)
            {
                const auto start = line.find('>', open) + 1;
                const auto word = line.substr(start, line.find("</word>", start) - start);
                const auto left = attribute_of(line, "xMin"), right = attribute_of(line, "xMax");
                page.words.push_back(word);
                if (std::stod(left) < margin - 0.5 || std::stod(right) > width - margin + 0.5)
                    page.words_off_the_area.push_back(word.substr(0, 40) + " (" + std::to_string(word.size())
                                                      + " bytes) " + left + "-" + right);
            }
        }
        EXPECT_NE(width, 0) << pdf;
        return page;
    }
}
