#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BoxPages.h"
#include "BoxPricing.h"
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

        /// Rebuilds the groups from the order's kelvane.box_orders row (the defaults, as saved values)
        /// and its box lines, equal lines merged into one row; the tab needs attention until a group
        /// is made.
        void load_order(std::uint64_t order_id) override;
        /// Writes the header row (made on the first save), its defaults and every complete line with
        /// its details in place of the stored ones, inside the order's transaction.
        void save_order(DBT& transaction) override;
        using ProductTab::save_order;
        /// One 'dtdb' invoice row per line, priced from the customer's kelvane.dtdb_prices row (else
        /// the row without a customer). Without any price row it throws "No dovetail drawer box prices
        /// found.", so that the invoice rolls back.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// The boxes' block of the printed pages (nothing without groups).
        void write_html(std::ostream& stream) override;
        /// The complete lines' square feet under "dtdb" and their count under "number_of_pieces".
        void summarize_square_footage(std::map<std::string, double>& summary) override;
        /// The groups and rows as the page and the summary read them.
        std::vector<BoxPageGroup> page_groups();
        /// The order's kelvane.box_orders row; 0 until loaded or first saved.
        std::uint64_t get_box_orders_id() const { return box_orders_id; }

        /// The defaults row's notch drop-down: the tab is modified when its text differs from its saved
        /// text; the notch lengths show for the notch; the summaries follow.
        void comboBoxChanged(juce::ComboBox* box) override;
        /// A default length: modified when it differs from its saved text; the summaries follow.
        void labelTextChanged(juce::Label* label) override;

        /// A default notch length that is no length: "dtdb: The back notch \"1,5\" is not a length …".
        /// The save stops on it; it is never written as 0.
        std::optional<LineProblem> tab_problem() override;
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
        /// The price list row of the order's customer, else the one without a customer.
        DtdbPrices read_prices(DBT& transaction);

        std::uint64_t box_orders_id = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxTab)
    };
}
