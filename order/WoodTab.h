#pragma once
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BaseTab.h"
#include "FieldEditor.h"
#include "LabelFinishType.h"
#include "LabelPopup.h"

namespace KV
{
    class OrderComponent;

    /// The wood tab: the order's wood type, finish type and finish details, each a picker with a quick
    /// look-up field beside it that picks by a partial name. Mirrors the chosen names into the order
    /// editor's summary fields, switches the profile tab to MDF panels for an MDF wood, and writes its
    /// three ids into the order row through the column map (nothing in the save's transaction).
    /// Message thread only.
    class WoodTab : public BaseTab, public juce::Label::Listener, public juce::TextEditor::Listener
    {
    public:
        /// The pickers start from the ids the order editor holds (the defaults for a new order).
        explicit WoodTab(OrderComponent& owner);
        ~WoodTab() override;

        void load_order(std::uint64_t order_id) override;
        void save_order(DBT& transaction) override;
        void save_order(ColumnMap& columns) override;
        void refresh_order() override;

        /// The finish details hold "Distressing".
        virtual bool is_distressed();
        /// The finish type holds "Unfinished".
        virtual bool is_unfinished();
        /// Not is_unfinished.
        virtual bool is_finished();

        /// A picker changed: its summary field, MDF for an MDF wood, the tab modified.
        void labelTextChanged(juce::Label* label) override;
        /// A look-up field's text changed: picks the best match.
        void textEditorTextChanged(juce::TextEditor& editor) override;
        /// A look-up field lost the focus: it is emptied, the picker keeps its choice.
        void textEditorFocusLost(juce::TextEditor& editor) override;

        FieldEditor wood_lookup_field;
        LabelPopup wood_type;
        FieldEditor finish_type_lookup_field;
        LabelFinishType finish_type;
        FieldEditor finish_details_lookup_field;
        LabelPopup finish_details;

    private:
        OrderComponent& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WoodTab)
    };
}
