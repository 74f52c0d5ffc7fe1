/*
 * Tracks whether a drop-down's text still equals its saved text and shows the answer by glow. It
 * listens to itself: set_text sends the change asynchronously, and comboBoxChanged then stamps the
 * time and calls update_appearance. Typing in an editable box reaches the same handler through a
 * key listener put on the label's editor. Lengths pass through format_value, which uses the
 * enclosing order editor's format when there is one.
 */
#include "DropDown.h"

#include "BaseTab.h"
#include "KVLookAndFeel.h"
#include "VtlMeasurement.h"

namespace KV
{
    DropDown::DropDown(const juce::String& text)
        : juce::ComboBox(juce::String()),
          saved_text(text),
          last_changed(juce::Time::currentTimeMillis())
    {
        addListener(this);
        watch_label_editor();
        set_text(text);
    }

    DropDown::DropDown()
        : juce::ComboBox(juce::String()),
          last_changed(juce::Time::currentTimeMillis())
    {
        addListener(this);
        watch_label_editor();
        setColour(juce::ComboBox::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
    }

    DropDown::~DropDown()
    {
        setComponentEffect(nullptr);
        removeListener(this);
    }

    void DropDown::focusGained(FocusChangeType cause)
    {
        repaint();
        setComponentEffect(&glow_focus);
        juce::ignoreUnused(cause);
    }

    void DropDown::focusLost(FocusChangeType cause)
    {
        repaint();
        update_appearance();
        juce::ignoreUnused(cause);
    }

    void DropDown::lookAndFeelChanged()
    {
        // The combo box makes a new label of its own here.
        juce::ComboBox::lookAndFeelChanged();
        // The key hook belonged to the old label; without a new one, typed keys would no longer
        // reach the change handler.
        watch_label_editor();
    }

    void DropDown::watch_label_editor()
    {
        for (auto* child : getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*>(child))
            {
                juce::Component::SafePointer<DropDown> self(this);
                // Each opening makes a new text editor, so the listener is added every time; the
                // safe pointer is null once the drop-down is deleted.
                label->onEditorShow = [self, label] {
                    if (self != nullptr)
                        if (auto* editor = label->getCurrentTextEditor())
                            editor->addKeyListener(self.getComponent());
                };
            }
        }
    }

    void DropDown::set_value(double mm)
    {
        set_text(juce::String(format_value(mm)));
    }

    void DropDown::set_text(const juce::String& text)
    {
        juce::ComboBox::setText(text, juce::sendNotificationAsync);
        touch();
    }

    void DropDown::set_default_value(double mm)
    {
        set_saved_text(juce::String(format_value(mm)));
    }

    void DropDown::set_saved_text(const juce::String& text)
    {
        // Set first, so that the asynchronous change compares the shown text with the new saved
        // one.
        saved_text = text;
        set_text(text);
    }

    void DropDown::update_appearance()
    {
        const auto shown = getText();
        setComponentEffect(shown == saved_text ? nullptr : &glow_changed);
        if (shown.isNotEmpty())
            setColour(juce::ComboBox::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
        else
            removeColour(juce::ComboBox::backgroundColourId);
    }

    void DropDown::commit_text()
    {
        set_saved_text(getText());
        // The shown text stays the same, so set_text may send no change; the direct call clears
        // the glow.
        comboBoxChanged(this);
    }

    void DropDown::touch()
    {
        last_changed = juce::Time::currentTimeMillis();
    }

    std::string DropDown::format_value(double mm)
    {
        // Looked up on use, because the drop-down has no parent while it is constructed; a find is
        // kept, a failed search is repeated on the next call.
        if (order_component == nullptr)
            order_component = find_order_editor(*this);
        if (order_component != nullptr)
            return order_component->format_length(mm);
        return Vtl::mmToText(mm, 4);
    }

    std::string DropDown::format_text(const std::string& text)
    {
        double mm = 0.0;
        if (Vtl::measurementToMm(text, mm))
            return format_value(mm);
        return text;
    }

    juce::String DropDown::format_text(const juce::String& text)
    {
        return juce::String(format_text(text.toStdString()));
    }

    void DropDown::comboBoxChanged(juce::ComboBox*)
    {
        touch();
        update_appearance();
    }

    bool DropDown::keyPressed(const juce::KeyPress&, juce::Component*)
    {
        touch();
        comboBoxChanged(this);
        // False lets the key go on to the text editor, which would otherwise not receive it.
        return false;
    }

    void add_combobox_items(juce::ComboBox& box, const std::vector<std::string>& items)
    {
        // Ids start at 1 because the combo box keeps 0 for no selection; they restart on each
        // call, so the box must not hold them already.
        int id = 1;
        for (const auto& item : items)
            box.addItem(juce::String(item), id++);
    }

    void add_combobox_items(juce::ComboBox& box, const juce::StringArray& items)
    {
        int id = 1;
        for (const auto& item : items)
            box.addItem(item, id++);
    }
}
