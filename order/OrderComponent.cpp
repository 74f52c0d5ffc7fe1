/*
 * Holds one order open for editing and guards what is written to it. The constructor takes the
 * order's lock, reads its revision and loads the tabs, which share `order_ids`. A write is checked
 * twice, by may_write beforehand and by check_write_in inside its transaction, both against
 * `known_revision`, so a committed write has to bring that value up to date. save collects the
 * tabs' columns, lets them write their own rows, commits and loads the order again. A connection
 * lost on the way is caught around the step it interrupts and told in that step's own words.
 */
#include "OrderComponent.h"

#include <algorithm>
#include <optional>

#include "CallOut.h"
#include "HighrisePublishing.h"
#include "DocumentArea.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVUnaskedBoxes.h"
#include "KVLookupCaches.h"
#include "KVEntryPoints.h"
#include "KVKeyPresses.h"
#include "KVConnectionLoss.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "OrderBubble.h"
#include "OrderInvoiceGeneration.h"
#include "OrderLength.h"
#include "OrderLock.h"
#include "OrderStatements.h"
#include "PlaceChildren.h"
#include "KVXKeyboard.h"
#include "PrintComponent.h"
#include "TextLabel.h"
#include "VtlException.h"

namespace
{
    constexpr juce::uint32 white = 0xFFFFFFFFu;
    constexpr juce::uint32 red = 0xFFFF0000u;
}

// Hands each tab a reference to an editor that is still being built, and fills `tab_table` from
// the tabs, so they must be declared before it. The body lays out the controls, takes the lock and
// only then reads the order. A lock held elsewhere does not stop this: the order opens read-only
// and report_lock names the holder. For id 0, a new order, lock_order merely makes the editor
// writable and nothing is loaded.
KV::OrderComponent::OrderComponent(std::uint64_t order_id)
    : order_ids(order_id),
      pbsave(get_save_icon()),
      pbprint(get_print_icon()),
      pblock(get_unlocked_icon()),
      pbclose(get_close_icon()),
      notebook(juce::TabbedButtonBar::TabsAtTop),
      assembly_list(*this),
      order_tab(*this),
      customer_tab(*this),
      status_tab(*this),
      schedule_tab(*this),
      wood_tab(*this),
      profile_tab(*this),
      door_tab(*this),
      drawer_tab(*this),
      solid_tab(*this),
      plywood_tab(*this),
      box_tab(*this),
      butcher_block_tab(*this),
      misc_tab(*this),
      frame_tab(*this),
      panel_tab(*this),
      box_cutlist_tab(*this),
      invoice_tab(*this, *this),
      history_tab(*this),
      tab_table(make_tab_table())
{
    setName("#" + juce::String(order_ids.id));
    KV_LOG_TRACE << id_text() << ": creating the order editor";
    // An array initialised with too few slots fills the rest with null tabs. This check turns such
    // a gap into an exception before a loop follows the pointer.
    for (const auto& slot : tab_table)
        if (slot.tab == nullptr)
            throw Vtl::Exception(VTL_HERE, "The order editor's table of tabs has a gap.");

    pbsave.setExplicitFocusOrder(1);
    pbprint.setExplicitFocusOrder(2);
    pblock.setExplicitFocusOrder(3);
    pbclose.setExplicitFocusOrder(4);
    comment.setExplicitFocusOrder(5);

    for (auto* field : {&customer, &po, &shipdate, &woodtype, &finishtype, &finishdetail, &outsideprofile,
                        &frameprofile, &panelprofile})
        field->set_outline(true);

    // The quoted name becomes a component id: the other expressions refer to it, and
    // get_header_text finds the fields by it. The buttons hang on the right edge: save starts at
    // width - 70 and is 32 wide, print starts 2 further on, so print ends at width - 4. Three rows
    // of fields, 25 high with gaps of 2 from y = 5, end at 84, just above the notebook at 85.
    KV::place_children(*this, {
        {pbsave, "pbsave", "parent.width - 70, 6, left + 32, top + 32", "Save the work order. \t CTRL+S"},
        {pbprint, "pbprint", "pbsave.right + 2, pbsave.top, left + 32, top + 32", "Print the work order. \t CTRL+P"},
        {pblock, "pblock", "pbsave.left, pbsave.bottom + 2, left + 32, top + 32",
         "Lock and unlock the work order. \tCTRL+L"},
        {pbclose, "pbclose", "pblock.right + 2, pblock.top, left + 32, top + 32",
         "Cancel any changes and close the work order. \tCTRL+F4"},
        {customer, "customer", "10, 5, left + 100, top + 25", "Customer."},
        {po, "po", "customer.right + 2, customer.top, left + 100, top + 25", "Purchase order."},
        {shipdate, "shipdate", "po.right + 2, po.top, left + 100, top + 25", "Ship date."},
        {woodtype, "woodtype", "customer.left, customer.bottom + 2, left + 100, top + 25", "Wood type."},
        {finishtype, "finishtype", "po.left, customer.bottom + 2, left + 100, top + 25", "Finish type."},
        {finishdetail, "finishdetail", "shipdate.left, customer.bottom + 2, left + 100, top + 25", "Finish details."},
        {outsideprofile, "outsideprofile", "customer.left, woodtype.bottom + 2, left + 100, top + 25",
         "Outside profile."},
        {frameprofile, "frameprofile", "po.left, woodtype.bottom + 2, left + 100, top + 25", "Frame profile."},
        {panelprofile, "panelprofile", "shipdate.left, woodtype.bottom + 2, left + 100, top + 25", "Panel profile."},
        {comment, "comment", "shipdate.right + 2, shipdate.top, pbsave.left - 2, panelprofile.bottom",
         "Comments for this order."},
    });
    for (auto* button : {&pbsave, &pbprint, &pblock, &pbclose})
        button->addListener(this);
    comment.setColour(juce::Label::textColourId, juce::Colour(red));

    addAndMakeVisible(notebook);
    int position = 0;
    // Only the tabs a new order can use are added here; load puts the others in between.
    // `position` therefore counts the pages added so far, not the slots of the table. The `false`
    // keeps the notebook from deleting the tabs, which are members of this class.
    for (const auto& slot : tab_table)
        if (slot.in_new_order)
            notebook.addTab(slot.tab->get_tab_name(), juce::Colour(white), slot.tab, false, position++);
    juce::RelativeRectangle("0, 30, parent.width, parent.height - 10").applyToComponent(*this);
    juce::RelativeRectangle("10, 85, parent.width - 10, parent.height").applyToComponent(notebook);
    notebook.setTabBarDepth(28);

    // The lock comes before any reading, so that no other program using the same lock can change
    // the order between the reading and the first edit.
    const bool locked = lock_order();
    if (order_ids.id != 0)
    {
        if (!locked)
            report_lock();
        try
        {
            // The revision is read before the rows. If another program writes in between, the
            // known revision is too old and the next write is refused. Read the other way round,
            // it would vouch for rows the editor never saw.
            read_known_revision();
            load(order_ids.id);
        }
        catch (...)
        {
            // The destructor does not run for an editor that was never built: the lock goes back here.
            try
            {
                unlock_order();
            }
            catch (...)
            {
                KV_LOG_ERROR << id_text() << ": exception caught while attempting to unlock order";
            }
            delete_order_bubbles(*this);
            notebook.clearTabs();
            throw;
        }
    }

    // Added only after the load worked, so the failure path above has no listener to remove.
    addKeyListener(this);
    update_tab_colours();
}

KV::OrderComponent::~OrderComponent()
{
    // What the order's print run still has going ends with the order.
    PrintComponent::stop_printing(get_order_id());
    finish_edit();
    {
        // A lost connection is told as what it means for a closed order: its lock stays until the
        // database ends the lost session.
        const ConnectionLossCatch loss;
        // An exception that leaves a destructor ends the program, so a failed unlock stops here.
        // It is logged, and the user hears of it only when the connection is what failed.
        try
        {
            unlock_order();
        }
        catch (...)
        {
            KV_LOG_ERROR << id_text() << ": exception caught while attempting to unlock order";
            if (loss.lost() || is_connection_loss(current_failure("KV::OrderComponent::~OrderComponent", __FILE__, __LINE__)))
                show_unasked_box(BoxIcon::warning, juce::String(closed_lock_kept_title(order_ids.id)),
                                 juce::String(closed_lock_kept_text(order_ids.id)));
        }
    }
    removeKeyListener(this);
    delete_order_bubbles(*this);
    // A tab that is not the notebook's current one is out of the editor's hierarchy meanwhile.
    for (auto* tab : get_all_tabs())
        delete_order_bubbles(*tab);
    // The tabs are members and not the notebook's property, so it has to let go of them before
    // they are destroyed.
    notebook.clearTabs();
    KV_LOG_TRACE << id_text() << ": destroying the order editor";
}

// Describes the tabs' roles in one table, which loading, saving, colouring, invoicing and the
// empty-order check then walk through. A new tab needs a line here and a larger tab_count; the
// lambdas let a slot answer for its tab without the loops knowing its class.
std::array<KV::OrderTabSlot, KV::OrderComponent::tab_count> KV::OrderComponent::make_tab_table()
{
    // A placeholder's real tab takes its line as it stands: the roles are asked of its class.
    OrderTabSlot misc = plain_slot(misc_tab, "Misc. Items", true);
    misc.has_lines = [this] { return misc_tab.has_items(); };
    misc.invoice_rank = 7;
    OrderTabSlot customer = plain_slot(customer_tab, "Customer", true);
    customer.invoice_rank = 8;
    OrderTabSlot profile = plain_slot(profile_tab, "Profile", true);
    profile.transaction_stage = "Profiles";
    OrderTabSlot invoice = plain_slot(invoice_tab, "Invoice", false);
    invoice.invoice_rank = 9;
    invoice.own_colour = true;
    // The sequence matters beyond looks. Slot i becomes page i once load has added the missing
    // tabs, and save runs the tabs in this sequence too. History has to stay last: its "saved" row
    // holds piece counts read inside the transaction, which are right only after the product tabs
    // have written their rows.
    return {
        plain_slot(order_tab, "Order", false),
        customer,
        plain_slot(status_tab, "Status", true),
        plain_slot(schedule_tab, "Schedule", true),
        plain_slot(wood_tab, "Wood", true),
        profile,
        product_slot(door_tab, "Doors", 1),
        product_slot(drawer_tab, "Drawers", 2),
        product_slot(solid_tab, "Solids", 3),
        product_slot(plywood_tab, "Plywood", 4),
        product_slot(box_tab, "DTDB", 5),
        product_slot(butcher_block_tab, "Butcher Blocks", 6),
        misc,
        plain_slot(frame_tab, "Frame Cutlist", false),
        plain_slot(panel_tab, "Panel Cutlist", false),
        plain_slot(box_cutlist_tab, "DTDB Cutlist", false),
        invoice,
        plain_slot(history_tab, "History", false),
    };
}

std::array<KV::BaseTab*, KV::OrderComponent::tab_count> KV::OrderComponent::get_all_tabs()
{
    std::array<BaseTab*, tab_count> tabs{};
    for (std::size_t i = 0; i < tab_count; ++i)
        tabs[i] = tab_table[i].tab;
    return tabs;
}

// Returns the tabs that contribute to an invoice in the invoice's sequence, which differs from
// that of the notebook. Customer is the second slot but has rank 8, so it comes after Misc. Items
// with 7 and before Invoice with 9. A slot whose rank is not above 0 is left out.
std::vector<KV::BaseTab*> KV::OrderComponent::get_invoice_tabs()
{
    const auto tabs = get_all_tabs();
    std::vector<std::pair<int, BaseTab*>> ranked;
    for (std::size_t i = 0; i < tab_count; ++i)
        if (tab_table[i].invoice_rank > 0)
            ranked.emplace_back(tab_table[i].invoice_rank, tabs[i]);
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BaseTab*> result;
    for (const auto& entry : ranked)
        result.push_back(entry.second);
    return result;
}

void KV::OrderComponent::write_tab_html(std::ostream& html)
{
    for (const auto& slot : tab_table)
        if (slot.write_html)
            slot.write_html(html);
}

// Takes a pointer to the member to set, so one method serves the four product tables. The ids live
// in `order_ids`, which save copies beforehand and puts back when it fails; an id kept elsewhere
// would outlive the row that was rolled back.
void KV::OrderComponent::store_header_id(std::uint64_t OrderIds::*field, std::uint64_t id)
{
    // The order's own id and the lookup ids are the editor's to set; a tab only draws its header row.
    if (field != &OrderIds::solid_orders_id && field != &OrderIds::plywood_orders_id
        && field != &OrderIds::box_orders_id && field != &OrderIds::butcher_block_orders_id)
        throw Vtl::Exception(VTL_HERE, "A tab may only store the id of its own header row in the order's ids.");
    order_ids.*field = id;
}

// Gives the text as it stands on screen, unsaved typing included, whereas get_stored_text gives
// what was loaded. An unknown id yields an empty text, the same as an empty field.
std::string KV::OrderComponent::get_header_text(const std::string& field_id) const
{
    static const std::vector<std::string> fields = {"customer", "po", "shipdate", "woodtype", "finishtype",
                                                    "finishdetail", "outsideprofile", "frameprofile",
                                                    "panelprofile", "comment"};
    if (std::find(fields.begin(), fields.end(), field_id) == fields.end())
        return {};
    if (field_id == "comment")
        return comment.getText().toStdString();
    // The comment was answered above because it is not one of these nine fields.
    for (const auto* field : {&customer, &po, &shipdate, &woodtype, &finishtype, &finishdetail, &outsideprofile,
                              &frameprofile, &panelprofile})
        if (field->getComponentID().toStdString() == field_id)
            return field->getText().toStdString();
    return {};
}

// Looks the column up by name in the loaded row of the order. No row, an unknown column and a null
// value all give an empty text, so a caller cannot tell them apart.
std::string KV::OrderComponent::get_stored_text(const std::string& column) const
{
    const auto& row = order_ids.orders_row;
    if (row.empty())
        return {};
    for (pqxx::row::size_type i = 0; i < row.columns(); ++i)
        if (column == row.column_name(i))
            return row[0][i].is_null() ? std::string() : std::string(row[0][i].c_str());
    return {};
}

// Tells from the tabs' present content, not from the database, whether a block has something to
// show. Unsaved lines therefore count.
bool KV::OrderComponent::has_block(OrderBlock block) const
{
    switch (block)
    {
    case OrderBlock::doors: return door_tab.has_groups();
    case OrderBlock::drawers: return drawer_tab.has_groups();
    case OrderBlock::solids: return solid_tab.has_groups();
    case OrderBlock::plywood: return plywood_tab.has_groups();
    case OrderBlock::boxes: return box_tab.has_groups();
    case OrderBlock::butcher_blocks: return butcher_block_tab.has_groups();
    case OrderBlock::misc_items: return misc_tab.has_items();
    case OrderBlock::frame_cutlist: return frame_tab.has_parts();
    case OrderBlock::panel_cutlist: return panel_tab.has_parts();
    case OrderBlock::assemblies: return assembly_list.has_assemblies();
    case OrderBlock::box_cutlist: return box_cutlist_tab.has_rows();
    case OrderBlock::invoice: return invoice_tab.has_rows();
    // These two have no content test of their own: the answer is false although write_block can
    // write both.
    case OrderBlock::frame_totals:
    case OrderBlock::frame_csv: return false;
    }
    return false;
}

void KV::OrderComponent::write_block(OrderBlock block, std::ostream& out) const
{
    // The tabs' writers only read the tabs, but they are not declared const.
    auto& self = const_cast<OrderComponent&>(*this);
    // The source is not always the tab of the same name. The frame and panel cut lists and the
    // assemblies come from `assembly_list`, while the frame tab itself writes only the frame
    // totals.
    switch (block)
    {
    case OrderBlock::doors: self.door_tab.write_html(out); break;
    case OrderBlock::drawers: self.drawer_tab.write_html(out); break;
    case OrderBlock::solids: self.solid_tab.write_html(out); break;
    case OrderBlock::plywood: self.plywood_tab.write_html(out); break;
    case OrderBlock::boxes: self.box_tab.write_html(out); break;
    case OrderBlock::butcher_blocks: self.butcher_block_tab.write_html(out); break;
    case OrderBlock::misc_items: self.misc_tab.write_html(out); break;
    case OrderBlock::frame_cutlist: assembly_list.export_frame_cutlist_html(out); break;
    case OrderBlock::frame_totals: self.frame_tab.write_html(out); break;
    case OrderBlock::frame_csv: assembly_list.export_frame_cutlist_csv(out); break;
    case OrderBlock::panel_cutlist: assembly_list.export_panel_cutlist_html(out); break;
    case OrderBlock::assemblies: assembly_list.export_section_parts_html(out); break;
    case OrderBlock::box_cutlist: self.box_cutlist_tab.write_html(out); break;
    case OrderBlock::invoice: self.invoice_tab.write_html(out); break;
    }
}

void KV::OrderComponent::append_comment_items(std::string& html) const
{
    const_cast<OrderComponent&>(*this).misc_tab.append_misc_items_html(html);
}

KV::BoxPageDefaults KV::OrderComponent::get_box_defaults() const
{
    auto& boxes = const_cast<OrderComponent&>(*this).box_tab;
    BoxPageDefaults defaults;
    defaults.scoop = boxes.get_default_scoop();
    defaults.notch = boxes.get_default_notch();
    defaults.front_notch_mm = boxes.get_default_front_notch_mm();
    defaults.back_notch_mm = boxes.get_default_back_notch_mm();
    return defaults;
}

bool KV::OrderComponent::is_retail_sale()
{
    return customer_tab.retailsale.get_state();
}

void KV::OrderComponent::add_discount_record(DBT& transaction, std::uint64_t invoice_id)
{
    customer_tab.add_discount_record(transaction, invoice_id);
}

void KV::OrderComponent::add_packaging_fee_record(DBT& transaction, std::uint64_t invoice_id)
{
    customer_tab.add_packaging_fee_record(transaction, invoice_id);
}

void KV::OrderComponent::add_subtotal_record(DBT& transaction, std::uint64_t invoice_id)
{
    customer_tab.add_subtotal_record(transaction, invoice_id);
}

void KV::OrderComponent::add_tax_records(DBT& transaction, std::uint64_t invoice_id)
{
    customer_tab.add_tax_records(transaction, invoice_id);
}

// Reads only the history page again, so that a row written outside save becomes visible without
// touching unsaved edits in the other tabs.
void KV::OrderComponent::reload_history()
{
    history_tab.load_order(order_ids.id);
}

namespace
{
    /// The editor whose save has just committed and now generates the order's invoice (InvoiceOnSave):
    /// what stops that invoice is told as stopping the invoice of an order that was saved.
    const KV::OrderComponent* saving_with_invoice = nullptr;

    /// Tells the user that the connection to the database was lost while the invoice of `editor`'s
    /// order was being generated.
    /// When the connection was lost `in_doubt`, during the commit, the server could not tell whether
    /// the invoice arrived.
    void tell_invoice_lost(KV::OrderComponent& editor, bool in_doubt)
    {
        const auto order_id = editor.get_order_id();
        // The pointer is compared with this very editor, so an invoice generated in another open
        // order is not described as following a save.
        const bool after_save = saving_with_invoice == &editor;
        if (in_doubt)
        {
            KV_LOG_ERROR << order_id << ": unknown whether the new invoice arrived: the connection to the database "
                                        "was lost during its commit";
            KV::show_message_box(KV::BoxIcon::warning, juce::String(KV::invoice_in_doubt_title(order_id)),
                                 juce::String(KV::invoice_in_doubt_text(order_id, after_save)), &editor);
            return;
        }
        KV_LOG_ERROR << order_id << ": no new invoice: the connection to the database was lost";
        KV::show_message_box(KV::BoxIcon::warning, juce::String(KV::invoice_lost_connection_title(order_id, after_save)),
                             juce::String(KV::invoice_lost_connection_text(order_id, after_save)), &editor);
    }
}

// Returns normally only when generate_order_invoice did. A lost connection is told here and thrown
// on marked as reported, so the caller still stops but no second message appears; other failures
// pass through unchanged.
void KV::OrderComponent::generate_invoice()
{
    const ConnectionLossCatch loss;
    try
    {
        generate_order_invoice(*this);
    }
    catch (...)
    {
        auto failure = current_failure("KV::OrderComponent::generate_invoice", __FILE__, __LINE__);
        // Two signs are asked because either may be missing: the watch notes a loss seen during
        // the call, and the failure itself may be one.
        if (!loss.lost() && !is_connection_loss(failure))
            throw;
        // Its transaction has rolled back, unless the commit was under way: the order keeps the
        // invoice it had.
        tell_invoice_lost(*this, loss.in_doubt() || is_commit_in_doubt(failure));
        failure.needs_reporting = false;
        throw failure;
    }
}


void KV::OrderComponent::update_tab_colours()
{
    // The same index is used for the page and for the slot, which matches once load has added the
    // tabs a new order leaves out. The minimum keeps the index inside the table. A slot with its
    // own colour, such as the invoice, is skipped so that the general rule does not paint over it.
    const int last = std::min(notebook.getNumTabs(), static_cast<int>(tab_count));
    for (int i = 0; i < last; ++i)
        if (!tab_table[static_cast<std::size_t>(i)].own_colour)
            if (auto* tab = dynamic_cast<BaseTab*>(notebook.getTabContentComponent(i)))
                tab->update_tab_colour();
}

// Does nothing when the tab already stands at that position, so load can call it on each reload
// without adding a page twice.
void KV::OrderComponent::add_tab_at(BaseTab& tab, int position)
{
    if (notebook.getTabContentComponent(position) == &tab)
        return;
    notebook.addTab(tab.get_tab_name(), juce::Colour(white), &tab, false, position);
}

// ---------------------------------------------------------------------------------------------------
// Length display

std::string KV::OrderComponent::format_length(double mm) const
{
    return format_order_length(mm, measurements);
}

std::string KV::OrderComponent::format_length_without_units(const double& length_mm) const
{
    return strip_units(format_length(length_mm));
}

// Depends only on the length and the rounding type; unlike format_length it does not look at the
// order's `measurements`.
std::string KV::OrderComponent::format_length_rounded(double length_mm, int rounding_type) const
{
    return format_rounded_length(length_mm, rounding_type);
}

// Falls back to 0 both when there is no configuration and when the setting is absent.
int KV::OrderComponent::get_cutlist_rounding() const
{
    return config != nullptr ? config->get_int(key::CutlistRounding, 0) : 0;
}

std::string KV::OrderComponent::strip_units(const std::string& text) const
{
    // The qualification is needed: the bare name would find this member and call itself without
    // end.
    return KV::strip_units(text);
}

// ---------------------------------------------------------------------------------------------------
// State

void KV::OrderComponent::set_read_only(bool new_read_only)
{
    auto state = [](bool flag) { return flag ? "read-only" : "read-write"; };
    // Only the log entry depends on a change. The state below is applied on each call, because on
    // the first one, from the constructor, the controls have not yet been set to match the flag.
    if (new_read_only != read_only)
    {
        KV_LOG_INFO << std::string(49, '*');
        KV_LOG_INFO << id_text() << ": switching order from " << state(read_only) << " to " << state(new_read_only);
    }
    read_only = new_read_only;

    if (read_only)
    {
        notebook.setColour(juce::TabbedComponent::outlineColourId, juce::Colour(red));
        notebook.setOutline(5);
    }
    else
    {
        notebook.setOutline(1);
        notebook.removeColour(juce::TabbedComponent::outlineColourId);
    }
    notebook.repaint();

    // Goes through the table instead of the notebook, so the tabs that a new order does not show
    // yet get the state as well. The save and lock buttons are left to lock_order and
    // unlock_order.
    for (auto* tab : get_all_tabs())
        tab->set_read_write(!read_only);
    for (juce::Component* field : {static_cast<juce::Component*>(&customer), static_cast<juce::Component*>(&po),
                                   static_cast<juce::Component*>(&shipdate), static_cast<juce::Component*>(&woodtype),
                                   static_cast<juce::Component*>(&finishtype),
                                   static_cast<juce::Component*>(&finishdetail),
                                   static_cast<juce::Component*>(&outsideprofile),
                                   static_cast<juce::Component*>(&frameprofile),
                                   static_cast<juce::Component*>(&panelprofile), static_cast<juce::Component*>(&comment)})
        field->setEnabled(!read_only);
}

void KV::OrderComponent::set_progress(std::string stage)
{
    progress.advance(stage);
    KV_LOG_TRACE << progress.describe(order_ids.id, stage);
}

// Names the shown pages that hold unsaved changes. An empty list lets locking, printing and
// closing go on without a question or a refusal, so a tab that forgets to mark its change loses it
// silently there.
std::vector<std::string> KV::OrderComponent::get_modified_tab_names()
{
    std::vector<std::string> names;
    const int last = std::min(notebook.getNumTabs(), static_cast<int>(tab_count));
    for (int i = 0; i < last; ++i)
        if (auto* tab = dynamic_cast<BaseTab*>(notebook.getTabContentComponent(i)); tab != nullptr
                                                                                     && tab->has_modifications())
            names.push_back(tab->get_tab_name().toStdString());
    return names;
}

// ---------------------------------------------------------------------------------------------------
// Locking, loading and saving

bool KV::OrderComponent::lock_order()
{
    // A new order has no row to lock, so it goes straight on to the writable state below.
    if (order_ids.id != 0)
    {
        KV_LOG_TRACE << id_text() << ": attempting to lock order";
        auto& database = KV::program_database();
        // pg_try_advisory_lock answers at once instead of waiting. The lock belongs to the
        // database session, not to a transaction: it outlasts commits and ends with
        // pg_advisory_unlock or with the session. PostgreSQL counts repeated locks of one session,
        // so this method is for an editor that does not hold the lock yet; a second success would
        // need a second unlock.
        const bool locked =
            database.exec1("SELECT pg_try_advisory_lock(id) FROM kelvane.orders WHERE id=" + id_text(), "")[0][0]
                .as<bool>();
        if (!locked)
        {
            KV_LOG_WARNING << id_text()
                           << ": failed to lock order; pg_try_advisory_lock() failed to complete successfully";
            set_read_only(true);
            pblock.set_image(get_locked_icon());
            pbsave.setEnabled(false);
            return false;
        }
        KV_LOG_TRACE << id_text() << ": order successfully locked so we can edit the order";
        // The name and time only tell people who is editing. The advisory lock decides, so a name
        // may be left in the row after its session has ended.
        database.exec("UPDATE kelvane.orders SET lock_timestamp=NOW(), lock_username="
                          + database.quote(get_user_and_host()) + " WHERE id=" + id_text(),
                      "");
    }
    set_read_only(false);
    pblock.set_image(get_unlocked_icon());
    pblock.setEnabled(true);
    pbsave.setEnabled(true);
    return true;
}

void KV::OrderComponent::unlock_order()
{
    // A read-only editor does not count as holding the lock, so a second call, for example from
    // the destructor after the lock button, does nothing.
    if (order_ids.id == 0 || read_only)
        return;
    KV_LOG_DEBUG << id_text() << ": unlocking so others can edit the order";
    auto& database = KV::program_database();
    // A lock this program's connection lost may be another program's by now: its name stays.
    if (holds_order_lock(database, order_ids.id))
    {
        // The columns are cleared while the lock is still held. If the lock went first, another
        // program could take it and write its name, and this statement would then erase that name.
        database.exec("UPDATE kelvane.orders SET lock_username=NULL, lock_timestamp=NULL WHERE id=" + id_text(), "");
        database.exec("SELECT pg_advisory_unlock(id) FROM kelvane.orders WHERE id=" + id_text(), "");
    }
    else
        KV_LOG_WARNING << id_text() << ": this program no longer holds the order's editing lock; its lock columns stay";
    // Reached whether or not the lock was still held: after this call the editor is read-only in
    // both cases.
    pblock.set_image(get_locked_icon());
    pbsave.setEnabled(false);
    set_read_only(true);
}

// Reads who holds the lock and says so in a box that does not wait, so the constructor can go on
// loading the order behind it.
void KV::OrderComponent::report_lock()
{
    const auto row = KV::program_database().exec1("SELECT lock_username, lock_timestamp FROM kelvane.orders WHERE id=" + id_text(), "")[0];
    // The name can be null although the lock is taken, because lock_order takes the lock first and
    // writes the name in a second statement.
    auto text = [](const pqxx::field& field) { return field.is_null() ? std::string("'unknown'") : field.c_str(); };
    const std::string user = text(row["lock_username"]);
    KV_LOG_WARNING << id_text() << ": order locked by " << user << " on " << text(row["lock_timestamp"]);
    show_message_box_async(BoxIcon::warning, "Order #" + juce::String(id_text()) + " locked!",
                           juce::String::fromUTF8(("Order is already opened for editing by " + user + ".").c_str()),
                           this);
}

// An empty text means that the row names nobody; it does not prove that the lock is free.
std::string KV::OrderComponent::read_lock_user()
{
    const auto field = KV::program_database().exec1("SELECT lock_username, lock_timestamp FROM kelvane.orders WHERE id=" + id_text(),
                                  "")[0]["lock_username"];
    return field.is_null() ? std::string() : field.c_str();
}

// Writes the log line that fits the reason and then shows one shared box. Call it without an open
// transaction on the order, since the box may stay up as long as the user likes.
void KV::OrderComponent::tell_write_refused(const WriteRefused& refused)
{
    const std::string verb = order_write_verb(refused.write);
    switch (refused.why)
    {
        case WriteRefusal::read_only:
            KV_LOG_ERROR << id_text() << ":  cannot " << verb << " read-only order!";
            break;
        case WriteRefusal::changed_meanwhile:
            KV_LOG_ERROR << id_text() << ": cannot " << verb << ": the order was saved by another program meanwhile";
            break;
        case WriteRefusal::held_by_other:
            KV_LOG_ERROR << id_text() << ": cannot " << verb << ": the editing lock is now held by " << refused.holder;
            break;
        case WriteRefusal::connection_lost:
            if (saving_with_invoice == this)
            {
                // The order itself was saved: only its invoice is missing.
                tell_invoice_lost(*this, false);
                return;
            }
            KV_LOG_ERROR << id_text() << ": cannot " << verb << ": the connection to the database was lost";
            break;
    }
    show_message_box(BoxIcon::warning, juce::String(write_refused_title(order_ids.id, refused.write)),
                     juce::String::fromUTF8(write_refused_text(refused.why, refused.write, refused.holder).c_str()),
                     this);
}

// Has to run before the order's rows are read, as the constructor and reload do. A new order has
// revision 0 because there is nothing yet that another program could change.
void KV::OrderComponent::read_known_revision()
{
    known_revision = order_ids.id == 0 ? 0 : read_order_revision(KV::program_database(), order_ids.id);
}

// Meant for the states that forbid a write: whatever is not changed_meanwhile is described as held
// by someone else. An empty holder is shown as 'unknown'.
KV::WriteRefused KV::OrderComponent::refusal_of(OrderWrite write, OrderLockState state, std::string holder)
{
    if (state == OrderLockState::changed_meanwhile)
        return {write, WriteRefusal::changed_meanwhile, {}};
    if (holder.empty())
        holder = "'unknown'";
    return {write, WriteRefusal::held_by_other, holder};
}

// Decides before a transaction is opened whether this editor may write, and tells the user itself
// when it may not. The sequence goes from cheap to costly: the read-only flag, the connection, a
// save still in doubt, and last the lock. A true answer can go stale, so check_write_in asks again
// inside the transaction.
bool KV::OrderComponent::may_write(OrderWrite write)
{
    if (read_only)
    {
        tell_write_refused({write, WriteRefusal::read_only, {}});
        return false;
    }
    // A connection lost since the last statement is opened again here, before the write asks anything
    // of it, so that the write goes on as on the old one.
    if (!KV::program_database().renew_if_lost())
    {
        tell_write_refused({write, WriteRefusal::connection_lost, {}});
        return false;
    }
    // Comes before the test for id 0, because settling can give a new order the id its save drew.
    // After the test, such an order would skip the lock check.
    if (!settle_doubtful_save())
        return false;
    if (order_ids.id == 0)
        return true;

    // Held and retaken both let the write go on. For the other states the holder's name is fetched
    // only when somebody else has the lock.
    const auto state = reclaim_order_lock(KV::program_database(), order_ids.id, known_revision, get_user_and_host());
    if (state == OrderLockState::held || state == OrderLockState::retaken)
        return true;
    tell_write_refused(refusal_of(write, state, state == OrderLockState::held_by_other ? read_lock_user() : ""));
    return false;
}

// Finds out what became of a save whose commit was cut off, and returns true when the next write
// may go on. Suppose a new order drew id 41 and the editor went back to 0. If the save arrived,
// the editor becomes order 41 and the next save updates it; if it was rolled back, the tabs give
// up their drawn ids and the next save inserts. While the server cannot tell, writes are refused,
// since a guess could store the order twice.
bool KV::OrderComponent::settle_doubtful_save()
{
    if (!doubtful_save)
        return true;
    const auto outcome = KV::program_database().commit_outcome(doubtful_save->server_id);
    const auto& saved = doubtful_save->ids;
    // `doubtful_save` stays set on this path, so the next write asks the server again.
    if (outcome == CommitOutcome::unknown)
    {
        const bool new_order = order_ids.id == 0;
        const std::string text = save_in_doubt_text(saved.id, new_order);
        KV_LOG_ERROR << saved.id << ": still unknown whether the save arrived: " << text;
        show_message_box(BoxIcon::warning, juce::String(save_in_doubt_title(saved.id, new_order)),
                         juce::String::fromUTF8(text.c_str()), this);
        return false;
    }
    // Taken out and cleared first: from here on the matter is settled, and later writes must not
    // ask again.
    const DoubtfulSave settled = std::move(*doubtful_save);
    doubtful_save.reset();
    if (outcome == CommitOutcome::rolled_back)
    {
        KV_LOG_WARNING << settled.ids.id << ": the save whose commit was in doubt did not arrive";
        for (auto* tab : get_all_tabs())
            tab->restore_save_ids();
        return true;
    }
    // The editor takes the state of the save that arrived; its changes since stay to be saved.
    KV_LOG_WARNING << settled.ids.id << ": the save whose commit was in doubt arrived";
    // Noted before `order_ids` is replaced, since afterwards the id no longer shows that the order
    // was new and still needs its lock.
    const bool new_order = order_ids.id == 0;
    order_ids = settled.ids;
    // Without this the lock check that follows in may_write would take the editor's own save for
    // another program's change.
    known_revision = settled.saved_revision;
    setName("#" + juce::String(id_text()));
    // The note was held back when the commit failed; now that the save is known to have arrived it
    // may go out.
    status_tab.send_status_note();
    if (new_order)
        lock_order();
    return true;
}

// Repeats the lock check inside the write's own transaction, where its answer covers the
// statements that follow. An empty result means go on, with the revision already raised. A refusal
// means the transaction has been aborted: the caller must not use it any more and should tell the
// user with tell_write_refused.
std::optional<KV::WriteRefused> KV::OrderComponent::check_write_in(DBT& transaction, OrderWrite write)
{
    if (order_ids.id == 0)
        return std::nullopt;
    const auto state = check_order_lock_in(transaction, order_ids.id, known_revision, get_user_and_host());
    if (state == OrderLockState::held || state == OrderLockState::retaken)
    {
        // The write that follows is this program's: an editor that lost its lock meanwhile sees it.
        raise_order_revision(transaction, order_ids.id);
        return std::nullopt;
    }
    std::string holder;
    if (state == OrderLockState::held_by_other)
    {
        // The holder is read before the abort below, because an aborted transaction runs no
        // further statements.
        const auto field = transaction.exec1("SELECT lock_username FROM kelvane.orders WHERE id=" + id_text(), "")[0][0];
        holder = field.is_null() ? std::string() : field.c_str();
    }
    // Rolled back before the user is told, so that the order's row is free while the box is up.
    transaction.abort();
    return refusal_of(write, state, holder);
}

bool KV::OrderComponent::write_at_once(const std::string& name, const std::function<void(DBT&)>& write)
{
    return write_at_once(name, {}, write);
}

// Runs one change in a transaction of its own, apart from save. True means committed, and false
// means refused and already told. A failure is thrown, with a lost connection marked as reported
// after its box. `write` must not commit by itself, because the revision is read after it and
// stored only once the commit here has worked.
bool KV::OrderComponent::write_at_once(const std::string& name, const std::vector<std::uint64_t>& other_orders,
                                       const std::function<void(DBT&)>& write)
{
    std::optional<WriteRefused> refused;
    // A connection lost during the write is told as such, once its transaction has rolled back.
    std::optional<ConnectionLossCatch> loss(std::in_place);
    try
    {
        DBT transaction(KV::program_database(), name);
        if (!other_orders.empty())
        {
            // This order joins the others so that one call locks them all before the first check
            // or write touches a row.
            std::vector<std::uint64_t> touched = other_orders;
            touched.push_back(order_ids.id);
            lock_orders(transaction, touched);
        }
        refused = check_write_in(transaction, OrderWrite::change);
        if (!refused)
        {
            write(transaction);
            // The write raised the order's revision: this program knows the order as it leaves it.
            const std::int64_t revision = order_ids.id == 0 ? 0 : read_order_revision(transaction, order_ids.id);
            // The revision was read inside the transaction and is taken over only after the
            // commit. If it was 7 and the check raised it to 8, then 8 is remembered. Read after
            // the commit it could already include another program's write, and a failed commit
            // would leave the editor claiming a revision that does not exist.
            transaction.commit();
            known_revision = revision;
        }
    }
    catch (...)
    {
        auto failure = current_failure("KV::OrderComponent::write_at_once", __FILE__, __LINE__);
        if (!loss->lost() && !is_connection_loss(failure))
            throw;
        const bool in_doubt = loss->in_doubt() || is_commit_in_doubt(failure);
        // The watch has been asked for its last answer, so it ends before this method shows its
        // own box.
        loss.reset();
        KV_LOG_ERROR << id_text() << ": " << name << ": the connection to the database was lost"
                     << (in_doubt ? " during the commit; unknown whether it arrived" : "");
        show_message_box(BoxIcon::warning,
                         juce::String(in_doubt ? change_in_doubt_title(order_ids.id)
                                               : write_refused_title(order_ids.id, OrderWrite::change)),
                         juce::String(in_doubt ? change_in_doubt_text() : change_lost_connection_text()), this);
        failure.needs_reporting = false;
        throw failure;
    }
    loss.reset();
    // Told only here, outside the transaction's scope, so that no row stays locked while the box
    // is open.
    if (refused)
        tell_write_refused(*refused);
    return !refused;
}

// Fills the tabs from the database and replaces what they held. `order_ids.id` must already equal
// `order_id`: the tabs load the former, while the colour, the log and the warning use the latter.
// Unsaved changes are not asked about, so callers deal with them first.
void KV::OrderComponent::load(std::uint64_t order_id)
{
    // Ends any typing before the tabs are refilled, so that a field's late text cannot land in the
    // freshly loaded order.
    finish_edit();
    KV_LOG_INFO << order_id << ": loading order #" << order_id;
    progress.start(0.05);
    set_progress("Load Order");

    if (document_area != nullptr)
        document_area->set_document_colour(*this, get_order_colour(order_id));

    // Walks upwards, so when slot i is reached the slots below it already occupy pages 0 to i - 1
    // and page i is the right place. Going downwards, the positions would be counted on a notebook
    // that still lacks the earlier tabs.
    for (std::size_t i = 0; i < tab_count; ++i)
        if (!tab_table[i].in_new_order)
            add_tab_at(*tab_table[i].tab, static_cast<int>(i));
    update_tab_colours();
    // Emptied before the tabs load, so that nothing from the previous load remains in the list
    // logged at the end.
    assembly_list.clear();

    const auto tabs = get_all_tabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
    {
        set_progress(std::string("Reload ") + tab_table[i].stage);
        tabs[i]->try_load_order(order_ids.id);
    }

    if (!order_ids.messages.empty())
        show_message_box_async(BoxIcon::warning, "Order #" + juce::String(order_id) + " warnings!",
                               warnings_text(order_id, order_ids.messages), this);
    assembly_list.log();

    progress.progress = 1;
    set_progress("Done Reloading Order");
}

void KV::OrderComponent::reload(std::uint64_t order_id)
{
    KV_LOG_INFO << std::string(45, '=');
    KV_LOG_INFO << order_id << ": reloading order #" << order_id;
    // A fresh object drops the old warnings, header ids and lookup ids, so an id that no longer
    // exists in the database is not carried into the next save.
    order_ids = OrderIds(order_id);
    read_known_revision();
    load(order_id);
}

KV::BaseTab* KV::OrderComponent::get_shown_page()
{
    auto* page = dynamic_cast<BaseTab*>(notebook.getCurrentContentComponent());
    // A door or drawer tab contains a notebook of its own, and the page the user sees is then the
    // inner one. The loop returns that page if its notebook lies in the shown tab; otherwise the
    // outer page is the answer.
    for (auto* shapes : {get_door_notebook(), get_drawer_notebook()})
        if (page != nullptr && shapes != nullptr && page->isParentOf(shapes))
            if (auto* shape_page = dynamic_cast<BaseTab*>(shapes->getCurrentContentComponent()))
                return shape_page;
    return page;
}

// Brings the text being typed into its field and moves the keyboard focus to the shown page. save,
// load, the lock, printing and closing call it first; without it they would miss the last field's
// text when they read the fields or ask for modifications. It does nothing when the focus lies
// outside this editor.
void KV::OrderComponent::finish_edit()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || !isParentOf(focused))
        return;
    // A field's editor hands its text over only later, from the message loop, once it has lost the
    // focus: the text is committed here, before anything else happens.
    if (auto* label = dynamic_cast<juce::Label*>(focused->getParentComponent()))
        if (label->getCurrentTextEditor() == focused)
            label->hideEditor(false);
    auto* page = get_shown_page();
    // The closed editor has given the focus away to nothing: the page takes it then too.
    focused = juce::Component::getCurrentlyFocusedComponent();
    // Nothing is left to do when the focus has moved out of this order or already rests on the
    // page's canvas.
    if (focused != nullptr && (!isParentOf(focused) || (page != nullptr && focused == &page->get_canvas())))
        return;
    focus_page(page);
    // A read-only page takes no focus: the field lets go of it all the same.
    focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && isParentOf(focused) && (page == nullptr || focused != &page->get_canvas()))
        focused->giveAwayKeyboardFocus();
}

void KV::OrderComponent::focus_page(BaseTab* page)
{
    FocusOwner::to_page(page != nullptr ? &page->get_canvas() : nullptr, nullptr,
                        "order #" + juce::String(get_order_id()) + ": its page is shown");
}

void KV::OrderComponent::focus_shown_page()
{
    // A read-only page takes no focus: the editor's own first button holds it, inside the order.
    auto* page = get_shown_page();
    FocusOwner::to_page(page != nullptr ? &page->get_canvas() : nullptr, this,
                        "order #" + juce::String(get_order_id()) + " is shown");
}

void KV::OrderComponent::refresh()
{
    for (auto* tab : get_all_tabs())
        tab->try_refresh_order();
}

// Asks the tabs to check their lines and stops at the first problem, which is told and shown. True
// means that the order must not be saved.
bool KV::OrderComponent::refuse_lines()
{
    for (auto* tab : get_all_tabs())
    {
        const auto problem = tab->check_lines();
        if (!problem)
            continue;
        KV_LOG_WARNING << id_text() << ": order not saved: " << problem->text;
        show_message_box(BoxIcon::warning, "Order not saved", juce::String::fromUTF8(problem->text.c_str()), this);
        // The page is searched by pointer, because in a new order the page number differs from the
        // tab's place in the table.
        for (int i = 0; i < notebook.getNumTabs(); ++i)
            if (notebook.getTabContentComponent(i) == tab)
                notebook.setCurrentTabIndex(i);
        // Runs after the page was selected, since a component that is not showing cannot take the
        // keyboard focus.
        if (problem->focus)
            problem->focus();
        return true;
    }
    return false;
}

// Stores the order in one transaction and reads it back. False means that the write was refused.
// The other ends return true, a failed save and unacceptable lines included, each after its own
// message, so true does not prove that the order was stored. Whatever draws an id during the save
// must be undone on failure: `order_ids` is restored from a copy, and the tabs restore what
// remember_save_ids noted.
bool KV::OrderComponent::save()
{
    if (!may_write(OrderWrite::save))
        return false;

    // Comes before the lines are checked, so that the text still being typed is checked and saved
    // with the rest.
    finish_edit();
    if (refuse_lines())
        return true;
    KV_LOG_INFO << std::string(45, '=');
    KV_LOG_INFO << id_text() << ": saving order #" << id_text();
    progress.start(0.02);
    set_progress("Save Order");

    // What a rolled-back save puts back: every id drawn during it, the order's own included.
    const bool new_order = order_ids.id == 0;
    const OrderIds ids_before = order_ids;
    const juce::String name_before = getName();
    const auto tabs = get_all_tabs();
    // Noted before the first step that could draw an id, so restore_save_ids returns to the state
    // before this save.
    for (auto* tab : tabs)
        tab->remember_save_ids();

    // A connection lost during the save is told in the save's own box, which says what became of it.
    std::optional<ConnectionLossCatch> loss(std::in_place);
    // Set when the connection was lost during the commit itself and the server cannot tell yet whether
    // the save arrived.
    std::optional<DoubtfulSave> doubt;
    bool saved_after_doubt = false;
    try
    {
        // What the save asks the user is asked before the transaction holds the order's rows.
        for (auto* tab : tabs)
            tab->try_prepare_save();

        DBT transaction(KV::program_database(), "save order");
        // check_write_in has aborted the transaction already; the throw only leads to the handler
        // below, which tells the user after the transaction object is gone.
        if (auto refused = check_write_in(transaction, OrderWrite::save))
            throw *refused;
        order_ids.messages.clear();

        if (new_order)
        {
            set_progress("Create New Order");
            // The row is created inside the transaction, so a failure later on leaves no empty
            // order behind. The id is needed at once: the history row below, the tabs' rows and
            // the UPDATE refer to it.
            order_ids.id = transaction
                               .exec1("INSERT INTO kelvane.orders (created) VALUES (NOW()) RETURNING id",
                                      "creating a new order")[0]["id"]
                               .as<std::uint64_t>();
            KV_LOG_INFO << id_text() << ": creating a new work order: assigned it id #" << id_text();
            setName("#" + juce::String(id_text()));
            // A new order thus gets two history rows from its first save, "created" here and
            // "saved" when the history tab's turn comes.
            history_tab.add_history_event(transaction, "created", "order created");
        }
        KV_LOG_INFO << id_text() << ": saving work order id #" << id_text();

        {
            // First pass: the tabs put their values for the order's own row into one map, and a
            // single UPDATE writes them. Rows in other tables follow in the second pass.
            ColumnMap columns;
            for (std::size_t i = 0; i < tabs.size(); ++i)
            {
                set_progress(std::string("Save ") + tab_table[i].stage);
                tabs[i]->try_save_order(columns);
            }

            auto summary = empty_square_footage_summary();
            for (const auto& slot : tab_table)
                if (slot.summarize_square_footage)
                    slot.summarize_square_footage(summary);
            // Writes a column for each key of the summary, also for keys to which no tab has added
            // anything. Figures from an earlier save are overwritten that way when the order no
            // longer has such products.
            for (const auto& [key, value] : summary)
            {
                const auto column = summary_column(key, value);
                KV_LOG_INFO << id_text() << ": summary of square footage: " << column.log_text;
                columns["sf_summary_" + key] = column.value;
            }

            const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
            set_progress("Save Sq Ft Summary");
            transaction.exec(order_update_statement(columns, order_ids.id, esc), "saving order " + id_text());
        }

        // Second pass: the tabs write to their own tables, in the sequence of the table. The
        // order's row exists and is up to date by now, and the history tab comes last so that it
        // counts the rows just written.
        for (std::size_t i = 0; i < tabs.size(); ++i)
        {
            const auto& slot = tab_table[i];
            set_progress(std::string("Save ") + (slot.transaction_stage != nullptr ? slot.transaction_stage : slot.stage));
            tabs[i]->try_save_order(transaction);
        }

        // Asks only the slots that can hold lines. An order without any is still saved, but with
        // this warning.
        if (std::none_of(tab_table.begin(), tab_table.end(),
                         [](const OrderTabSlot& slot) { return slot.has_lines && slot.has_lines(); }))
            order_ids.messages.insert("Order is empty.");

        for (const auto& message : order_ids.messages)
            KV_LOG_WARNING << id_text() << ": warning message: " << message;
        set_progress("Save Messages");
        // Stored after the last message has been added, so that a later load shows the same
        // warnings.
        transaction.exec(messages_statement(order_ids.messages, order_ids.id,
                                            [&transaction](const std::string& text) { return transaction.esc(text); }),
                         "");

        set_progress("Commit Order");
        // What the next write finds out about when the connection is lost during the commit and the
        // server cannot tell whether the save arrived.
        DoubtfulSave pending{transaction.server_id(), order_ids, read_order_revision(transaction, order_ids.id)};
        // `pending` is filled before the commit because afterwards a lost connection can no longer
        // be asked for its server id or for the revision.
        try
        {
            transaction.commit();
        }
        catch (...)
        {
            // Only a commit whose outcome is unknown leaves a doubt. When the commit plainly
            // failed, the ordinary failure path puts everything back.
            if (is_commit_in_doubt(current_failure("KV::OrderComponent::save", __FILE__, __LINE__)))
                doubt = std::move(pending);
            throw;
        }
        // The commit can succeed although the connection broke during it. The user hears of that
        // further down, once the watch on the connection has ended.
        saved_after_doubt = transaction.committed_in_doubt();
        if (saved_after_doubt)
            KV_LOG_WARNING << id_text() << ": the connection to the database was lost during the commit, but the "
                                           "save arrived";
        // `pending` is still whole here, since it is moved from only on the path that throws.
        known_revision = pending.saved_revision;
        KV_LOG_INFO << id_text() << ": work order id #" << id_text() << " has been committed to the database";
        // Only a committed status change is told to the CRM.
        status_tab.send_status_note();

        if (KV::Highrise::wants_highrise_deal(order_ids.highrise_deal_id))
        {
            set_progress("Update Highrise");
            // Has its own handler because the order is already committed. Were the failure to
            // reach the outer handlers, they would report a failed save and take back ids that
            // exist in the database.
            try
            {
                KV::Highrise::create_highrise_deal(order_ids.customers_id, order_ids.id);
            }
            catch (...)
            {
                try
                {
                    rethrow_reported("KV::OrderComponent::save", __FILE__, __LINE__);
                }
                catch (const std::exception& e)
                {
                    KV_LOG_ERROR << id_text() << ": " << e.what();
                }
            }
        }
    }
    catch (const WriteRefused& refused)
    {
        // Nothing was written: the check was the transaction's first statement.
        set_progress("");
        tell_write_refused(refused);
        return false;
    }
    catch (...)
    {
        // The transaction has rolled back as it went.
        const bool lost = loss->lost()
                          || is_connection_loss(current_failure("KV::OrderComponent::save", __FILE__, __LINE__));
        loss.reset();
        // Throws the current failure again only to sort it by type for the log; the user's message
        // depends on `lost` and `doubt` instead.
        try
        {
            throw;
        }
        catch (const pqxx::pqxx_exception& e)
        {
            KV_LOG_ERROR << id_text() << ": database exception: "
                         << Vtl::Exception("KV::OrderComponent::save", __FILE__, __LINE__, e).describe();
        }
        catch (const Vtl::Exception& e)
        {
            KV_LOG_ERROR << id_text() << ": failed to save order: " << e.describe();
        }
        catch (...)
        {
            KV_LOG_ERROR << id_text() << ": failed to save order due to unknown exception";
        }

        // The tabs keep their drawn ids here, unlike in the failure path below, because they are
        // right if the save did arrive. settle_doubtful_save restores them if it did not.
        if (doubt)
        {
            // Neither undone nor taken: the editor shows the order as before the save, keeps the ids
            // its tabs drew, and the next write finds out first (settle_doubtful_save).
            const auto drawn_id = order_ids.id;
            const std::string text = save_in_doubt_text(drawn_id, new_order);
            KV_LOG_ERROR << drawn_id << ": " << text;
            // From now on may_write refuses further writes until the server has said what became
            // of this save.
            doubtful_save = std::move(doubt);
            order_ids = ids_before;
            setName(name_before);
            set_progress("");
            show_message_box(BoxIcon::warning, juce::String(save_in_doubt_title(drawn_id, new_order)),
                             juce::String::fromUTF8(text.c_str()), this);
            return true;
        }

        // A new order is named as the new order: the id its save drew was rolled back with it.
        const std::string text =
            lost ? save_lost_connection_text() : save_failure_text(ids_before.id, get_log_filename());
        KV_LOG_ERROR << id_text() << ": " << text;
        show_message_box(BoxIcon::warning, juce::String(save_failed_title(ids_before.id)),
                         juce::String::fromUTF8(text.c_str()), this);

        if (new_order)
            KV_LOG_WARNING << id_text() << ": due to the previous error, changing the order id back to 0";
        // Everything drawn during the save goes back, so that the next save neither updates a row
        // that was rolled back nor inserts a second copy of one that was kept.
        order_ids = ids_before;
        for (auto* tab : tabs)
            tab->restore_save_ids();
        setName(name_before);
        set_progress("");
        return true;
    }

    loss.reset();
    if (saved_after_doubt)
        show_message_box(BoxIcon::warning, juce::String(saved_after_doubt_title(order_ids.id)),
                         juce::String(saved_after_doubt_text(order_ids.id)), this);
    {
        // The order is stored from here on: a connection lost while it is read back is told so.
        const ConnectionLossCatch lost_after;
        try
        {
            // While the id was 0 there was no row to lock, so the new order's lock is taken only
            // now, before it is read back for further editing.
            if (new_order)
                lock_order();

            progress.progress = 1;
            set_progress("Done Saving Order");
            reload(order_ids.id);
            refresh();
        }
        catch (...)
        {
            if (!lost_after.lost() && !is_connection_loss(current_failure("KV::OrderComponent::save", __FILE__, __LINE__)))
                throw;
            // What the tabs hold is stored: nothing is left to save or to drop.
            for (auto* tab : tabs)
                tab->set_modified(false);
            // Serves only the wording of the box: this path returns before the automatic invoice.
            const bool invoice_wanted = config != nullptr && config->get_bool(key::InvoiceOnSave, false);
            KV_LOG_ERROR << id_text() << ": the order was saved, but the connection to the database was lost before "
                                         "it was read back";
            show_message_box(BoxIcon::warning, juce::String(saved_not_read_back_title(order_ids.id)),
                             juce::String(saved_not_read_back_text(order_ids.id, invoice_wanted)), this);
            set_progress("");
            return true;
        }
    }

    // Warnings hold the automatic invoice back, for example on an order saved as empty. The
    // messages looked at are those present after the reload.
    if (order_ids.messages.empty() && config != nullptr && config->get_bool(key::InvoiceOnSave, false))
    {
        // Generated here, before the next event: a click posted for later came after a CTRL+F4 or
        // CTRL+P already waiting, or after keys that changed a tab, and the order kept no invoice or
        // an older one.
        KV_LOG_INFO << id_text() << ": automatically generating a new invoice";
        // Marks this editor for the duration of the call, so that a lost connection is described
        // as costing only the invoice. The setter puts the old value back even when generate
        // throws.
        const juce::ScopedValueSetter<const OrderComponent*> after_save(saving_with_invoice, this);
        invoice_tab.generate();
    }

    show_order_bubble(pbsave, "Order #" + juce::String(id_text()) + " saved.", 2000);
    set_progress("");
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Buttons and keys

void KV::OrderComponent::buttonClicked(juce::Button* button)
{
    // keyPressed calls this too, so a shortcut arrives even when its button is disabled. Saving a
    // read-only order is therefore stopped by may_write and not by the button.
    if (button == &pbsave)
        save();
    else if (button == &pblock)
        lock_button();
    else if (button == &pbprint)
        print_order();
    else if (button == &pbclose)
        close_order();  // may have deleted this editor
}

void KV::OrderComponent::lock_button()
{
    if (order_ids.id == 0)
    {
        show_order_bubble(pblock, "Order must be saved before it can be locked or unlocked.");
        return;
    }
    // A lost connection is told as what it means for the lock.
    std::optional<ConnectionLossCatch> loss(std::in_place);
    try
    {
        // Everything in change_lock that talks to the database is covered by the watch above, so a
        // loss at any of its steps ends in the same box.
        change_lock();
    }
    catch (...)
    {
        if (!loss->lost() && !is_connection_loss(current_failure("KV::OrderComponent::lock_button", __FILE__, __LINE__)))
            throw;
        loss.reset();
        KV_LOG_ERROR << id_text() << ": the editing lock was not changed: the connection to the database was lost";
        show_message_box(BoxIcon::warning, juce::String(lock_lost_title(order_ids.id)),
                         juce::String(lock_lost_text(order_ids.id)), this);
    }
}

// Releases the lock when this editor can write and tries to take it when it is read-only.
// `message` collects the outcome for the bubble at the end; it stays empty when the user turns
// down the attempt and nothing was released.
void KV::OrderComponent::change_lock()
{
    const juce::String title = "Lock order #" + juce::String(id_text()) + "?";
    finish_edit();
    if (!read_only)
    {
        const auto modified = get_modified_tab_names();
        if (!modified.empty())
        {
            // Return keeps the changes: "Cancel" is the default answer.
            if (ask(BoxIcon::question, title, drop_changes_question(modified.size()),
                    {"Drop Changes And Lock", "Cancel"}, &pblock, 1)
                != 0)
            {
                show_order_bubble(pblock, "Cancelled lock due to unsaved changes.");
                return;
            }
            // Puts the stored state back, so that the tabs do not go on showing changes the user
            // has just dropped.
            reload(order_ids.id);
        }
    }

    const std::string lock_user = read_lock_user();
    std::string message;
    // The row names somebody other than this program although the editor believed it had the lock.
    // unlock_order makes the editor read-only, so control then passes the release branch and
    // reaches one of the two that acquire. With a name in the row, the user is asked whether to
    // try for the lock.
    if (!read_only && lock_user != get_user_and_host())
    {
        KV_LOG_WARNING << id_text() << ": the editing lock seems to now be owned by " << lock_user;
        unlock_order();
        message = "Editing lock is now owned by " + lock_user + ".";
    }

    if (!read_only)
    {
        unlock_order();
        message = "Editing lock was released.";
    }
    else if (lock_user.empty())
    {
        if (lock_order())
        {
            // Others may have saved while this editor was read-only, so the order is read again
            // before it can be edited.
            reload(order_ids.id);
            message = "Editing lock was acquired.";
        }
        else
            message = "Failed to acquire editing lock: another program holds it although the order names nobody.";
    }
    else
    {
        KV_LOG_WARNING << id_text() << ": editing lock is already owned by " << lock_user;
        if (ask(BoxIcon::question, title,
                juce::String::fromUTF8(("This order is locked by " + lock_user
                                        + ". Continue with the attempt to acquire the lock?")
                                           .c_str()),
                {"Acquire Lock", "Cancel"}, &pblock)
            == 0)
        {
            // This is the same attempt as for an unnamed lock and takes nothing away from a live
            // holder. It succeeds when the name was merely left behind, for instance by a session
            // that ended without unlocking.
            if (lock_order())
            {
                reload(order_ids.id);
                message = "Editing lock was acquired from " + lock_user + ".";
            }
            else
                message = "Failed to acquire editing lock from " + lock_user + ".";
        }
    }

    if (!message.empty())
    {
        KV_LOG_INFO << id_text() << ": " << message;
        show_order_bubble(pblock, juce::String::fromUTF8(message.c_str()));
    }
}

// Opens the print dialog after a row of checks: the order has an id, no tab holds unsaved changes,
// and the user accepts any warnings. The first check that fails ends it.
void KV::OrderComponent::print_order()
{
    // The field being typed in (the label, once finish_edit has closed its editor) takes the keyboard
    // back once the print dialog closes: finish_edit hands it to the page meanwhile.
    auto* const focused = juce::Component::getCurrentlyFocusedComponent();
    std::optional<FocusOwner::Lent> focus_back;
    if (focused != nullptr && isParentOf(focused))
        focus_back.emplace(focused);
    // Typing is finished before the modifications are looked at, so that a change still in an open
    // field counts as unsaved.
    finish_edit();
    if (order_ids.id == 0)
    {
        show_order_bubble(pbprint, "Please save order before printing.");
        return;
    }
    const auto modified = get_modified_tab_names();
    if (!modified.empty())
    {
        show_order_bubble(pbprint, unsaved_tabs_text(modified)
                                       + ") with unsaved modifications. Please save order before printing.");
        return;
    }
    const juce::String title = print_warnings_title(order_ids.id);
    // The question is asked only if there are messages, and only answer 0, "Print Anyway", goes
    // on.
    if (!order_ids.messages.empty()
        && ask(BoxIcon::warning, title, warnings_text(order_ids.id, order_ids.messages), {"Print Anyway", "Cancel"},
               &pbprint)
               != 0)
        return;
    if (invoice_tab.has_problem()
        && ask(BoxIcon::warning, title, "The invoice for this order contains a warning message.",
               {"Print Anyway", "Cancel"}, &pbprint)
               != 0)
        return;
    // The dialog lives on the stack, so run_call_out may return only after the call-out has
    // finished with it.
    PrintComponent dialog(*this);
    run_call_out(dialog, pbprint, pbprint.getLocalBounds(), {}, focus_back ? &*focus_back : nullptr);
}

void KV::OrderComponent::close_order()
{
    // The field being typed in is closed for the question; the user who goes on editing goes on typing.
    const FocusOwner::Lent typing(nullptr);
    finish_edit();
    const auto modified = get_modified_tab_names();
    if (!modified.empty())
    {
        // Return keeps the typing: "Continue Editing Order" is the default answer.
        const int answer = ask(BoxIcon::question, close_question_title(order_ids.id),
                               unsaved_tabs_text(modified) + ") with unsaved modifications.",
                               {"Forget Changes And Close Order", "Continue Editing Order"}, this, 1);
        if (answer != 0)
        {
            show_order_bubble(pbclose, "Cancelled close due to unsaved changes.");
            typing.resume("the order stays open");
            return;
        }
    }
    // Copied to a local variable, because the call at the end deletes this editor. An editor that
    // the document area does not hold cannot be closed that way and is left as it is.
    auto* documents = document_area;
    if (documents == nullptr || !documents->holds_document(*this))
    {
        KV_LOG_WARNING << id_text() << ": the order editor is not in the document area and stays open";
        return;
    }
    KV_LOG_INFO << id_text() << ": closing the order";
    // Deletes this editor: nothing of it may be used afterwards.
    documents->close_document(*this);
}

void KV::OrderComponent::show_document_tab(int position)
{
    if (document_area != nullptr)
        document_area->show_document_at(position);
}

// Moves through the pages in a circle. In C++ the remainder of a negative number is negative, so
// `count` is added before the second modulo: with 18 pages, one step back from page 0 gives -1,
// then 17; one step on from page 17 gives 0.
void KV::OrderComponent::step_notebook(int delta)
{
    const int count = notebook.getNumTabs();
    if (count == 0)
        return;
    notebook.setCurrentTabIndex(((notebook.getCurrentTabIndex() + delta) % count + count) % count);
}

bool KV::OrderComponent::keyPressed(const juce::KeyPress& pressed, juce::Component*)
{
    const auto& keys = key_presses();
    const auto key = shortcut_form(pressed);
    for (int digit = 0; digit < 10; ++digit)
        if (key == keys.ctrl_digit[static_cast<std::size_t>(digit)])
        {
            // The digits count from 1 while positions count from 0: CTRL+1 shows position 0,
            // CTRL+9 position 8, and CTRL+0 stands for the tenth, position 9.
            show_document_tab(digit == 0 ? 9 : digit - 1);
            return false;
        }

    const bool ctrl_tab = key.getKeyCode() == juce::KeyPress::tabKey && key.getModifiers().isCtrlDown();
    // The backward case has to come first: CTRL+SHIFT+TAB also satisfies `ctrl_tab`, and the
    // forward branch would take it otherwise.
    if (key == keys.ctrl_j || (ctrl_tab && key.getModifiers().isShiftDown()))
        step_notebook(-1);
    else if (key == keys.ctrl_k || ctrl_tab)
        step_notebook(1);
    else if (key == keys.ctrl_l)
        buttonClicked(&pblock);
    else if (key == keys.ctrl_p)
        buttonClicked(&pbprint);
    else if (key == keys.ctrl_s)
        buttonClicked(&pbsave);
    else if (key == keys.ctrl_f4)
        buttonClicked(&pbclose);  // may have deleted this editor
    else
        return false;
    // Touches no member, since closing may have deleted the editor by now.
    return true;
}
