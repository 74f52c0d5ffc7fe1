/*
 * Ties the typed sum to its two result lines. An edit reaches calculate() through the editor's
 * listener call, the engine evaluates the whole text anew, and the answer goes into the two labels
 * as text and colour. Between edits only the validity and the exact total are kept, and Return
 * works from these without reading the text again.
 */
#include "CalcComponent.h"

#include "CalcEngine.h"
#include "VtlMeasurement.h"

namespace
{
    const juce::Colour invalid_colour(240, 128, 128);
    const juce::Colour close_colour(144, 238, 144);
    const juce::Colour drifted_colour(255, 255, 0);

    // JUCE keeps the expression and places the component again when the parent or a sibling it
    // names changes size, so no resized() is needed. A and B in the expressions are component IDs.
    void place(juce::Component& component, const juce::String& position)
    {
        juce::RelativeRectangle(position).applyToComponent(component);
    }
}

namespace KVCalc
{
    CalcComponent::CalcComponent()
        : font(juce::Font::getDefaultMonospacedFontName(), static_cast<float>(font_height), juce::Font::plain)
    {
        editor.setComponentID("A");
        editor.applyFontToAllText(font);
        editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
        addAndMakeVisible(editor);
        place(editor, "10, 10, parent.right - 10, top + " + juce::String(font_height + 5));
        editor.addListener(this);

        const juce::Font line_font = font.withHeight(static_cast<float>(font_height / 1.75));
        imperial_line.setComponentID("B");
        metric_line.setComponentID("C");
        for (auto* line : {&imperial_line, &metric_line})
        {
            line->setColour(juce::Label::outlineColourId, juce::Colours::black);
            line->setFont(line_font);
            addAndMakeVisible(*line);
        }
        place(imperial_line, "A.left, A.bottom + 5, (parent.width - 20) / 2, top + A.height");
        place(metric_line, "B.right + 5, A.bottom + 5, parent.right - 10, top + A.height");

        // Has to be set before the sample is evaluated, since it decides how a bare number is
        // read: 3 is taken as inches (76.2 mm), 150 as millimetres.
        Vtl::setMetricLimit(120.0);

        editor.setText("1/2\" + 0.5 mm", true);
        editor.setCaretPosition(0);
        editor.moveCaretToEnd(true);
        editor.setWantsKeyboardFocus(true);
    }

    CalcComponent::~CalcComponent()
    {
        editor.removeListener(this);
    }

    void CalcComponent::textEditorTextChanged(juce::TextEditor&)
    {
        calculate();
    }

    void CalcComponent::calculate()
    {
        // The qualified name is needed: inside the class the member calculate() hides the engine's
        // free function.
        const Calculation result = KVCalc::calculate(editor.getText().toStdString());
        valid = result.valid;
        // The framework's text editor does not repaint itself when its colours change, and the text's
        // own repaint covers only the characters that changed: without this the editor could stay red
        // after the sum became valid, or never turn red.
        editor.repaint();
        if (!valid)
        {
            // The totals of the last valid input stay for the Return key.
            editor.setColour(juce::TextEditor::backgroundColourId, invalid_colour);
            // Takes away the green or yellow of the last valid sum, which would otherwise colour
            // the error texts.
            for (auto* line : {&imperial_line, &metric_line})
                line->removeColour(juce::Label::backgroundColourId);
            imperial_line.setText(result.problem, juce::dontSendNotification);
            metric_line.setText(result.hint, juce::dontSendNotification);
            return;
        }

        editor.removeColour(juce::TextEditor::backgroundColourId);
        exact_total_mm = result.exact_mm;
        metric_line.setText(result.metric_line, juce::dontSendNotification);
        imperial_line.setText(result.imperial_line, juce::dontSendNotification);
        imperial_line.setColour(juce::Label::backgroundColourId, result.imperial_close ? close_colour : drifted_colour);
        metric_line.setColour(juce::Label::backgroundColourId, result.metric_close ? close_colour : drifted_colour);
    }

    void CalcComponent::textEditorReturnKeyPressed(juce::TextEditor&)
    {
        if (!valid)
            return;
        // The new text is evaluated in its turn as a single length, so after the sample the metric
        // line changes from a sum to "13.20 mm".
        editor.setText(Vtl::mmToText(exact_total_mm, 4), true);
        editor.setCaretPosition(0);
        editor.moveCaretToEnd(true);
        // Copies the selected text only, so the selection has to be made first.
        editor.copyToClipboard();
    }
}
