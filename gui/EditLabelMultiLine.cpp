/*
 * Gives an editable label a multi-line editor and a font sized to its text. A resize or a changed
 * text runs fit_font_height, which splits the text into lines and hands fit_font a way to measure
 * them. The label's font changes only when the height found differs.
 */
#include "EditLabelMultiLine.h"

#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "VtlText.h"

namespace KV
{
    EditLabelMultiLine::EditLabelMultiLine() : EditLabel() {}

    void EditLabelMultiLine::resized()
    {
        EditLabel::resized();
        fit_font_height();
    }

    void EditLabelMultiLine::textWasChanged()
    {
        fit_font_height();
    }

    void EditLabelMultiLine::editorShown(juce::TextEditor* editor)
    {
        if (editor == nullptr)
            return;
        editor->setMultiLine(true, true);
        editor->setReturnKeyStartsNewLine(true);
    }

    void EditLabelMultiLine::fit_font_height()
    {
        const auto text = get_shown_text();
        if (getWidth() == 0 || getHeight() == 0 || text.isEmpty())
            return;

        const auto lines = Vtl::splitLines(text.toStdString());
        const auto font = getFont();
        // Starts from KV::font_height rather than the present height, so repeated fits do not
        // build on each other.
        const auto fit = fit_font(lines, getWidth(), getHeight(), KV::font_height,
                                  [&font](const std::string& line, float height) {
                                      return font.withHeight(height).getStringWidthFloat(juce::String(line));
                                  });

        KV_LOG_TRACE << "multiline font selection for " << fit.line_count << " lines: factor is " << fit.factor
                     << ", new font height is " << fit.height << ", old font height is " << font.getHeight();
        if (fit.height != font.getHeight())
            setFont(font.withHeight(fit.height));
    }
}
