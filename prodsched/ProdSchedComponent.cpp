/*
 * Shows the production schedule as a table, opens an order from a line and exports the reports.
 * refresh() fills rows and days_late together, and the table's callbacks hand painting to
 * table_look, whose two lambdas read those vectors by row number. Both must therefore have the
 * same length whenever the table paints. Column ids count from 1 and the values in a row from 0,
 * so id - 1 is the index throughout. The window holds the component as a member and keeps its own
 * place in the settings, separate from the column layout.
 */
#include "ProdSchedComponent.h"

#include <ctime>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVXKeyboard.h"
#include "ProdSchedData.h"
#include "ProdSchedRows.h"
#include "WindowPlace.h"

namespace
{
    // Changing either key makes the layouts users have already saved impossible to find.
    const char* const headers_key = "ProdSchedWndHeaders";
    const char* const window_key = "ProdSchedWnd";
}

KV::ProdSchedComponent::ProdSchedComponent(DatabaseAccess& db, Doors doors, std::string about_text)
    : juce::Component("production schedule component"), db(db), doors(std::move(doors)),
      about_text(std::move(about_text)), export_folder(get_production_schedule_path())
{
    addAndMakeVisible(table);
    addAndMakeVisible(export_button);
    juce::RelativeRectangle("0, 0, parent.width, parent.height").applyToComponent(*this);
    // The table leaves 40 pixels free at the bottom; the button takes 30 of them, from 35 to 5
    // above the edge.
    juce::RelativeRectangle("0, 0, parent.width, parent.height - 40").applyToComponent(table);
    juce::RelativeRectangle("parent.width - 200, parent.height - 35, parent.width - 5, parent.height - 5")
        .applyToComponent(export_button);
    export_button.addListener(this);

    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                          juce::TableHeaderComponent::appearsOnColumnMenu;
    auto& header = table.getHeader();
    // Ids start at 1 because JUCE does not allow 0 as a column id. Each column starts 100 pixels
    // wide, shrinks to 30 at the least and has no upper limit (-1).
    int id = 1;
    for (const char* name : schedule_column_headers())
        header.addColumn(name, id++, 100, 30, -1, flags);
    table.setModel(this);
    table_look.row_colour = [this](int row) {
        return juce::Colour(schedule_row_argb(days_late[static_cast<std::size_t>(row)]));
    };
    // Ids outside 1 to schedule_column_count get an empty look, which keeps column - 1 inside the
    // row: id 1 reads value 0.
    table_look.cell_look = [this](int row, int column) {
        if (column < 1 || column > schedule_column_count)
            return CellLook{};
        const auto& text = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
        return CellLook{juce::String::fromUTF8(text.c_str()), juce::Colours::black, juce::Justification::centred};
    };

    // The columns must exist by now, since restoreFromString matches the saved entries to them by
    // id.
    const auto layout = config->get_string(headers_key, "");
    if (layout.isNotEmpty())
        header.restoreFromString(layout);
    else
        header.setStretchToFitActive(true);

    // A virtual call in a constructor runs this class's version, even when a derived class
    // overrides refresh().
    refresh();
}

KV::ProdSchedComponent::~ProdSchedComponent()
{
    config->set_string(headers_key, table.getHeader().toString());
    export_button.removeListener(this);
}

void KV::ProdSchedComponent::refresh()
{
    const auto table_rows = refresh_production_schedule(db, static_cast<std::int64_t>(std::time(nullptr)),
                                                        cached_schedule_profiles());
    rows = schedule_values(table_rows);
    days_late.clear();
    const auto days_column = static_cast<std::size_t>(schedule_column_id("Days Late") - 1);
    // atoi gives 0 for empty text, so a row without a number is coloured like one that is 0 days
    // late.
    for (const auto& row : rows)
        days_late.push_back(std::atoi(row[days_column].c_str()));
    // updateContent picks up the new row count; repaint also redraws rows whose values changed
    // while the count stayed the same.
    table.updateContent();
    table.repaint();
}

int KV::ProdSchedComponent::getColumnAutoSizeWidth(int column_id)
{
    return table_look.auto_size_width(column_id);
}

int KV::ProdSchedComponent::getNumRows()
{
    return static_cast<int>(rows.size());
}

void KV::ProdSchedComponent::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look.paint_row(g, row, width, height, selected);
}

void KV::ProdSchedComponent::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    table_look.paint_cell(g, row, column, width, height);
}

void KV::ProdSchedComponent::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    returnKeyPressed(row);
}

// Reads the order's id from the "K.V." column of the line. Empty or non-numeric text gives 0 and
// opens nothing, and neither does an order that is already open. The doors are tested first
// because calling an empty std::function throws.
void KV::ProdSchedComponent::returnKeyPressed(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    const auto id = std::strtoull(rows[static_cast<std::size_t>(row)][schedule_column_id("K.V.") - 1].c_str(),
                                  nullptr, 10);
    if (id == 0 || (doors.is_order_open && doors.is_order_open(id)))
        return;
    if (doors.open_order)
        doors.open_order(id);
}

// Exports the rows as shown, without reading the view again. If a statement throws, the folder is
// not opened and the window stays modal. Outside a DialogWindow the last step does nothing.
void KV::ProdSchedComponent::buttonClicked(juce::Button*)
{
    export_production_schedules(db, rows, export_folder, make_schedule_report_stamp(about_text));
    if (doors.open_folder)
        doors.open_folder(export_folder);
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(0);
}

KV::ProdSchedWnd::ProdSchedWnd(DatabaseAccess& db, ProdSchedComponent::Doors doors, std::string about_text)
    : juce::DialogWindow("Production Schedule - " + get_title_and_version(), juce::Colours::white, true, true),
      component(db, std::move(doors), std::move(about_text))
{
    // The component is a member, so the window must not delete it; false keeps the window from
    // taking its size from the content.
    setContentNonOwned(&component, false);
    setOpaque(true);
    setResizable(true, true);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    setTitleBarButtonsRequired(juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, false);
    restore_window_place(*this, window_key, 800, 600);
    setIcon(get_logo_image());
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());
}

KV::ProdSchedWnd::~ProdSchedWnd()
{
    store_window_place(*this, window_key);
    // Members are destroyed before the base class, so the component is detached while both still
    // exist.
    clearContentComponent();
}

void KV::ProdSchedWnd::closeButtonPressed()
{
    // Hiding is enough: the window lives on the stack of run_production_schedule_window and must
    // not be deleted here.
    setVisible(false);
}

void KV::run_production_schedule_window(ProdSchedComponent::Doors doors, std::string about_text)
{
    // The constructor already runs the schedule's statements, so a failure there leaves this
    // function before a window is run; database_access must be set by then.
    ProdSchedWnd window(*database_access, std::move(doors), std::move(about_text));
    KV::run_modal_loop(window);
}
