#pragma once
#include <algorithm>
#include <cctype>
#include <regex>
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
        const std::regex page_size("<page width=\"([0-9.]+)\"");
        const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
        const auto boxes = output_of("pdftotext", {"-bbox", pdf, "-"});
        double width = 0;
        std::istringstream lines(boxes);
        for (std::string line; std::getline(lines, line);)
        {
            std::smatch m;
            if (std::regex_search(line, m, page_size))
            {
                width = std::stod(m[1]);
                continue;
            }
            if (!std::regex_search(line, m, word))
                continue;
            page.words.push_back(m[3].str());
            if (std::stod(m[1]) < margin - 0.5 || std::stod(m[2]) > width - margin + 0.5)
                page.words_off_the_area.push_back(m[3].str().substr(0, 40) + " (" + std::to_string(m[3].length())
                                                  + " bytes) " + m[1].str() + "-" + m[2].str());
        }
        EXPECT_NE(width, 0) << boxes.substr(0, 500);
        return page;
    }
}
