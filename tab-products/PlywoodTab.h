#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DropDown.h"
#include "PlywoodPages.h"
#include "ScheduleContent.h"
#include "WidthTypeGroup.h"

namespace KV
{
    class PlywoodGroup;

    /// The "plywood" tab: the order's plywood parts in groups of one width and plywood type, under the
    /// order's Tape and Spray defaults, against which each line's custom details are summarised.
    /// Message thread only.
    class PlywoodTab : public WidthTypeTab, public ScheduleContent, public juce::ComboBox::Listener
    {
    public:
        explicit PlywoodTab(OrderEditor& owner);
        ~PlywoodTab() override;

        /// Rebuilds the groups from the order's kelvane.plywood_orders row (the defaults, as saved
        /// texts) and its lines, equal lines merged into one row; the tab needs attention until a group
        /// is made.
        void load_order(std::uint64_t order_id) override;
        /// Writes the header row (made on the first save, its id kept in the order's ids), its defaults
        /// and every complete line with its details in place of the stored ones, inside the order's
        /// transaction.
        void save_order(DBT& transaction) override;
        using ProductTab::save_order;
        /// One 'plywood' row per thickness, the finish, the finish detail and the edge tape.
        void rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale) override;
        /// The plywood block of the printed pages (nothing without groups).
        void write_html(std::ostream& stream) override;
        /// The complete lines' square feet under "plywood" and their count under "number_of_pieces".
        void summarize_square_footage(std::map<std::string, double>& summary) override;
        /// A complete line uses edge tape (its tape, or the tab's, is not "none").
        bool has_edge_tape() override;

        using WidthTypeTab::add_group;
        /// A new group of `width_mm` and plywood `type` at the end.
        PlywoodGroup* add_group(double width_mm, const std::string& type);

        const std::vector<std::string>& type_list() const override;
        std::string default_type() const override { return "5/8\""; }

        /// The groups and rows as the page, the summary and the schedule read them.
        std::vector<PlywoodPageGroup> page_groups();
        /// The Tape and Spray texts as shown (saved or not).
        PlywoodDefaults get_defaults() const;
        std::string get_tape_text() const { return tape_choice.getText().toStdString(); }
        std::string get_spray_text() const { return spray_choice.getText().toStdString(); }
        /// The order's kelvane.plywood_orders row; 0 until loaded or first saved.
        std::uint64_t get_plywood_orders_id() const { return plywood_orders_id; }

        /// A default changed: the tab is modified when its text differs from its saved text; the
        /// summaries follow.
        void comboBoxChanged(juce::ComboBox* box) override;

        juce::Label tape_caption{"tape", "Tape:"};
        DropDown tape_choice{"see detail"};
        juce::Label spray_caption{"spray", "Spray:"};
        DropDown spray_choice{"see detail"};

    protected:
        std::unique_ptr<WidthTypeGroup> make_group(double width_mm, const std::string& type) override;
        using WidthTypeTab::make_group;
        int defaults_right() override { return spray_choice.getRight(); }
        void commit_defaults() override;

    private:
        std::uint64_t plywood_orders_id = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodTab)
    };
}
