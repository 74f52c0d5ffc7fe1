#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BoxRules.h"
#include "DropDown.h"
#include "MeasurementLabel.h"
#include "ProductTab.h"

namespace KV
{
    class BoxGroup;

    /// The "dtdb" tab: the order's dovetail drawer boxes in groups of one box height, under the
    /// defaults row of the order's boxes (Scoop, notch type, back and front notch lengths), against
    /// which each line's custom details are summarised. Message thread only.
    class BoxTab : public ProductTab, public juce::ComboBox::Listener, public juce::Label::Listener
    {
    public:
        explicit BoxTab(OrderEditor& owner);
        ~BoxTab() override;

        /// Until the boxes are stored with the order, a load keeps the lines typed since the editor
        /// opened (the editor reloads after every save); a tab without groups needs attention.
        void load_order(std::uint64_t order_id) override;
        /// The boxes are not stored with the order yet.
        void save_order(DBT& transaction) override;
        using ProductTab::save_order;
        /// The boxes' printed block: not written yet.
        void write_html(std::ostream& stream) override;
        /// The boxes' square feet: not counted yet.
        void summarize_square_footage(std::map<std::string, double>& summary) override;

        /// The defaults row's notch drop-down: the tab is modified when its text differs from its saved
        /// text; the notch lengths show for the notch; the summaries follow.
        void comboBoxChanged(juce::ComboBox* box) override;
        /// A default length: modified when it differs from its saved text; the summaries follow.
        void labelTextChanged(juce::Label* label) override;

        /// The defaults as the summaries, the pages and the pricing read them.
        BoxDefaults get_defaults();
        bool get_default_scoop() const { return scoop.getToggleState(); }
        std::string get_default_notch() const { return notch.getText().toStdString(); }
        double get_default_back_notch_mm() { return back_length.get_value(); }
        double get_default_front_notch_mm() { return front_length.get_value(); }

        juce::ToggleButton scoop{"Scoop"};
        juce::Label notches_caption{"notches", "Notches:"};
        DropDown notch{"none"};
        juce::Label back_caption{"back", "Back:"};
        MeasurementLabel back_length{31.75};
        juce::Label front_caption{"front", "Front:"};
        MeasurementLabel front_length{31.75};

    protected:
        std::unique_ptr<ProductGroup> make_group(double dimension_mm) override;
        int defaults_right() override { return front_length.getRight(); }
        void commit_defaults() override;
        /// The Scoop toggle: the summaries follow.
        void defaults_clicked(juce::Button* button) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxTab)
    };
}
