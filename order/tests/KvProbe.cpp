// kvprobe ORDER_ID[,ORDER_ID...] ACTION [ARG] | kvprobe ACTION [ARG]: a test-support program for
// whole-order tests. It connects as kv does (the settings file under $XDG_CONFIG_HOME, the database
// "ostravik", its start and stop rows), fills the lookup caches behind the load window and puts a
// document area in a window of its own. An order action then opens the order in an order editor
// inside the area, performs ACTION on it and closes the editor; an action without ORDER_ID opens no
// order. Then the probe ends.
//
// Several orders, their ids separated by commas, are taken one after the other, each in an editor of
// its own: before each order's work a line "order #<id>" goes to standard output and a line
// "kvprobe: order #<id>" to standard error (after a line break). A failure of one order is reported
// and the next goes on.
//
// Standard output carries only what the action prints; whatever else the program's libraries write
// there goes to standard error.
//
// Exit codes: 0 the action completed (on every order), 1 a failure was reported (its text on standard
// error), 2 bad arguments. Every box is written to standard error as "box: <title>: <text>" and
// answered as KV_BOX_ANSWERS says ("Title=Button" pairs separated by ";"), else with its last button.
//
// With KV_PROBE_PAUSE set, the probe stops once each order is open, before its action: it writes
// "kvprobe: paused at order #<id>, backend <pid>" (the server process of its connection) to standard
// error and goes on when a line (or the end) comes on standard input. A test so acts as another
// program between the opening and the action.
//
// ARG is a count, a folder or a name, as the action says. A folder is an absolute path; it is created when
// missing.
//
// Actions on an order:
//   load      prints one line per tab of the order's notebook: its caption.
//   save [N]  saves the order N times (default 1) in the same editor, its door and drawer lines
//             included, as pressing its save button N times does, and prints one line per save:
//             "save <i>: saved order #<id>" or "save <i>: failed"; every failure is reported and the
//             next save goes on. Exit 1 when any save failed.
//   add-erase  on every group of the door and drawer shape pages and of the dtdb, b. blocks, plywood
//             and solid tabs, in that order: the add-row action as CTRL+W runs it, "7" typed into the
//             field it opened and taken as Return takes it, then the erase action as CTRL+E runs it;
//             then one save as `save` does, with its line printed. Exit 1 when the save failed or an
//             add opened no field.
//   pass-through  every group's size editor on the door and drawer shape pages and on the dtdb,
//             b. blocks, plywood and solid tabs opened and left with Return, nothing typed; then every
//             length field of their lines opened and left as TAB passes through it, nothing typed;
//             then one save as `save` does, with its line printed. Exit 1 when the save failed or a
//             size editor did not open.
//   chopsaw [DIR]  brings the frame and panel cut lists up to date as their tabs do and prints the
//             chop-saw file as printing writes it: the header line, then one line per frame part, CR
//             LF. With DIR the file goes there as "FCL<id>.csv" instead, and its path is printed.
//   pages DIR  writes the order's fourteen page files into DIR as the print dialog's Export does
//             (its cut lists brought up to date first, the folder not opened), deletes those without
//             content and prints the names of the files kept, one a line. Exit 1 when a file could
//             not be written.
//   write NAME  performs one of the writes of the order that act at once, as its button does (a box
//             it asks is answered as KV_BOX_ANSWERS says): invoice-row (the first row of the invoice tab
//             gets the cost $99.00 in the row editor, which saves it), invoice-add ("add record"),
//             invoice-toggle (the first row selected, "toggle delete"), invoice-recalculate ("recalculate
//             discount, ship, subtotal, tax, total"), invoice-remove (the tab's "remove the invoice"),
//             status-now ("Set status now!"), clone, link:ID (the order ID typed into the link field,
//             then "link"), unlink (the order's own member button). Exit 1 when the order has no
//             invoice row for invoice-row or invoice-toggle, or no member button for unlink.
//   invoice   generates the order's invoice as the invoice tab's "generate invoice" button does, then
//             prints its rows in the tab's order (type, then id), one a line, tab-separated: type,
//             description, quantity (the database's text of it), quantity text, unit price, unit
//             text, adjustment, notes and cost. Exit 1, with nothing printed, when no invoice was
//             generated (an order open read-only or whose lock was lost, unsaved tabs, declined
//             warnings, a cancelled carry-over or a failure).
//
// Actions that open no order:
//   chopsaw-folder  prints the folder the chop-saw files go to, as the settings are read.
//   schedules DIR   builds the production schedule's rows as its window does and exports its reports
//             into DIR as "Export Schedules" does (without opening the folder), then prints the names
//             of the files written, one a line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "HighriseThreads.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVEntryPoints.h"
#include "KVExit.h"
#include "KVLoadWnd.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "Kelvane.h"
#include "MainComponent.h"
#include "MeasurementCallOut.h"
#include "ProdSchedData.h"
#include "AboutWnd.h"
#include "OpenOrder.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "OrderInvoiceGeneration.h"
#include "InvoiceRecordEditor.h"
#include "OrderPages.h"
#include "PageExport.h"
#include "PrintPages.h"
#include "VtlException.h"
#include "VtlMeasurement.h"

namespace
{
    constexpr int exit_done = 0;
    constexpr int exit_failed = 1;
    constexpr int exit_bad_arguments = 2;

    /// Thrown by KV::exit_program inside the probe, so that the probe ends through its own clean-up.
    struct ProbeExit
    {
        int code;
    };

    /// A failure that the probe itself finds; its text goes to standard error.
    struct ProbeFailure
    {
        std::string text;
    };

    /// The action's output: the standard output the probe was started with.
    FILE* action_output = stdout;

    /// Keeps the standard output for the action alone and sends everything else written there to
    /// standard error.
    void reserve_standard_output()
    {
        std::fflush(stdout);
        const int kept = dup(STDOUT_FILENO);
        if (kept < 0)
            return;
        if (FILE* file = fdopen(kept, "w"))
        {
            action_output = file;
            dup2(STDERR_FILENO, STDOUT_FILENO);
        }
    }

    void print_line(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), action_output);
        std::fflush(action_output);
    }

    /// What an action's ARG is.
    enum class ArgumentKind
    {
        none,
        /// A decimal number from 1 to 10000.
        count,
        /// An absolute path of a folder.
        folder,
        /// The name of a write that acts at once.
        write,
    };

    struct Action
    {
        /// The action works on an order named by ORDER_ID.
        bool opens_order;
        ArgumentKind argument;
        /// ARG must be given.
        bool argument_required;
    };

    const std::map<std::string, Action>& actions()
    {
        static const std::map<std::string, Action> known = {
            {"load", {true, ArgumentKind::none, false}},
            {"save", {true, ArgumentKind::count, false}},
            {"add-erase", {true, ArgumentKind::none, false}},
            {"pass-through", {true, ArgumentKind::none, false}},
            {"chopsaw", {true, ArgumentKind::folder, false}},
            {"invoice", {true, ArgumentKind::none, false}},
            {"write", {true, ArgumentKind::write, true}},
            {"pages", {true, ArgumentKind::folder, true}},
            {"chopsaw-folder", {false, ArgumentKind::none, false}},
            {"schedules", {false, ArgumentKind::folder, true}},
        };
        return known;
    }

    struct Arguments
    {
        std::vector<std::uint64_t> order_ids;
        std::string action;
        bool opens_order = false;
        std::string argument;
        bool has_argument = false;
    };

    bool parse_order_id(const std::string& text, std::uint64_t& id)
    {
        if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        id = std::stoull(text);
        return true;
    }

    /// One order id or several separated by commas.
    bool parse_order_ids(const std::string& text, std::vector<std::uint64_t>& ids)
    {
        std::istringstream in(text + ",");
        for (std::string part; std::getline(in, part, ',');)
        {
            std::uint64_t id = 0;
            if (!parse_order_id(part, id))
                return false;
            ids.push_back(id);
        }
        return !ids.empty();
    }

    /// The save count: a decimal number from 1 to 10000.
    bool parse_count(const std::string& text, int& count)
    {
        if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        count = std::stoi(text);
        return count >= 1 && count <= 10000;
    }

    bool is_folder_argument(const std::string& text)
    {
        return !text.empty() && text.front() == '/';
    }

    const std::vector<std::string>& write_names()
    {
        static const std::vector<std::string> names = {"invoice-row", "invoice-add",  "invoice-toggle",
                                                       "invoice-recalculate", "invoice-remove", "status-now",
                                                       "clone",       "unlink"};
        return names;
    }

    const std::string link_prefix = "link:";

    /// The order id of "link:ID" (0 for another text).
    std::uint64_t link_target(const std::string& name)
    {
        std::uint64_t id = 0;
        if (name.rfind(link_prefix, 0) != 0 || !parse_order_id(name.substr(link_prefix.size()), id))
            return 0;
        return id;
    }

    bool is_write_name(const std::string& name)
    {
        return link_target(name) != 0
               || std::find(write_names().begin(), write_names().end(), name) != write_names().end();
    }

    /// Boxes that say a save did not happen, counted while the probe runs.
    int failed_save_boxes = 0;

    bool parse_arguments(int argc, char* argv[], Arguments& arguments)
    {
        if (argc < 2)
            return false;
        int next = 1;
        const bool with_order = parse_order_ids(argv[next], arguments.order_ids);
        if (with_order)
            ++next;
        if (next >= argc)
            return false;
        arguments.action = argv[next++];
        const auto found = actions().find(arguments.action);
        if (found == actions().end() || found->second.opens_order != with_order)
            return false;
        const Action& action = found->second;
        arguments.opens_order = action.opens_order;
        arguments.has_argument = next < argc;
        if (arguments.has_argument)
            arguments.argument = argv[next++];
        if (next != argc || (action.argument_required && !arguments.has_argument))
            return false;
        if (!arguments.has_argument)
            return true;
        int count = 0;
        switch (action.argument)
        {
        case ArgumentKind::none:
            return false;
        case ArgumentKind::count:
            return parse_count(arguments.argument, count);
        case ArgumentKind::folder:
            return is_folder_argument(arguments.argument);
        case ArgumentKind::write:
            return is_write_name(arguments.argument);
        }
        return false;
    }

    void answer_boxes()
    {
        juce::StringPairArray answers;
        if (const char* given = std::getenv("KV_BOX_ANSWERS"))
            for (const auto& pair : juce::StringArray::fromTokens(given, ";", ""))
                answers.set(pair.upToFirstOccurrenceOf("=", false, false),
                            pair.fromFirstOccurrenceOf("=", false, false));
        KV::set_box_responder([answers](const KV::BoxRequest& box) {
            std::cerr << "box: " << box.title << ": " << box.text << std::endl;
            if (box.title.startsWith("Failed to save ") || box.title.startsWith("Cannot save ")
                || box.title == "Order not saved")
                ++failed_save_boxes;
            // The refusal of a save opens what it names once answered (a group's size editor, a line's
            // details): the probe types nothing there and leaves it with Escape.
            if (box.title == "Order not saved")
                juce::MessageManager::callAsync([] {
                    if (auto* call_out = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent()))
                        call_out->exitModalState(KV::MeasurementCallOutField::escaped);
                });
            KV_LOG_INFO << "box \"" << box.title << "\": " << box.text;
            if (answers.containsKey(box.title))
                return box.button_index(answers[box.title]);
            return box.buttons.size() - 1;
        });
        KV::set_bubble_recorder([](juce::Component&, const juce::String& text) {
            std::cerr << "bubble: " << text << std::endl;
        });
    }

    /// The document area in a window of its own, as the main window holds it.
    class ProbeWindow : public juce::DocumentWindow
    {
    public:
        ProbeWindow() : juce::DocumentWindow("kvprobe", juce::Colours::lightgrey, 0, true)
        {
            setContentOwned(new KV::MainComponent(), false);
            setUsingNativeTitleBar(true);
            centreWithSize(1000, 600);
            setVisible(true);
        }
    };

    KV::OrderComponent& open_order(std::uint64_t order_id)
    {
        if (order_id == 0)
            KV::main_component->add_order_document(KV::create_order_editor(0), juce::Colours::white);
        else
            KV::open_order(order_id);
        for (int i = 0; i < KV::main_component->getNumDocuments(); ++i)
            if (auto* editor = dynamic_cast<KV::OrderComponent*>(KV::main_component->getDocument(i)))
                if (editor->get_order_id() == order_id)
                    return *editor;
        throw ProbeFailure{"the order editor of order #" + std::to_string(order_id) + " did not open"};
    }

    /// The folder named by ARG, created when missing.
    juce::File folder_argument(const std::string& path)
    {
        const juce::File folder(juce::String::fromUTF8(path.c_str()));
        if (!folder.createDirectory())
            throw ProbeFailure{"the folder " + path + " cannot be created"};
        return folder;
    }

    /// The chop-saw file of the open order (its cut lists brought up to date first), on the standard
    /// output or, with a folder, into it.
    void refresh_cutlists(KV::OrderComponent& editor)
    {
        editor.frame_tab.try_refresh_order();
        editor.panel_tab.try_refresh_order();
    }

    void print_chopsaw(KV::OrderComponent& editor, const Arguments& arguments)
    {
        refresh_cutlists(editor);
        std::ostringstream csv;
        KV::write_chopsaw_page(editor, csv);
        const std::string text = csv.str();
        if (!arguments.has_argument)
        {
            std::fwrite(text.data(), 1, text.size(), action_output);
            std::fflush(action_output);
            return;
        }
        const auto file =
            folder_argument(arguments.argument).getChildFile("FCL" + juce::String(editor.get_order_id()) + ".csv");
        std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out)
            throw ProbeFailure{"the chop-saw file " + file.getFullPathName().toStdString() + " cannot be written"};
        print_line(file.getFullPathName().toStdString());
    }

    /// The order's page files in the folder ARG, as the print dialog's Export leaves them.
    void export_pages(KV::OrderComponent& editor, const Arguments& arguments)
    {
        refresh_cutlists(editor);
        const std::string folder = folder_argument(arguments.argument).getFullPathName().toStdString() + "/";
        KV::DBT transaction(*KV::database_access, "print order");
        const auto exported = KV::export_order_pages(transaction, editor, folder);
        transaction.commit();
        for (const int page : exported.kept)
            print_line(KV::get_page_file_name(editor.get_order_id(), page));
        if (!exported.failed.empty())
            throw ProbeFailure{"page files not written: " + std::to_string(exported.failed.size())};
    }

    /// The actions that open no order.
    void perform_without_order(const Arguments& arguments)
    {
        if (arguments.action == "chopsaw-folder")
            print_line(KV::config->get_chopsaw_directory().toStdString());
        if (arguments.action == "schedules")
        {
            auto& db = *KV::database_access;
            const auto rows = KV::schedule_values(KV::refresh_production_schedule(
                db, static_cast<std::int64_t>(std::time(nullptr)), KV::cached_schedule_profiles()));
            const std::string folder = folder_argument(arguments.argument).getFullPathName().toStdString() + "/";
            for (const auto& file : KV::export_production_schedules(db, rows, folder,
                                                                    KV::make_schedule_report_stamp(KV::make_about_text())))
                print_line(juce::File(file).getFileName().toStdString());
        }
    }

    /// The field whose editor is open inside `root`, if any.
    juce::Label* field_being_edited(juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isBeingEdited())
                return label;
            if (auto* found = field_being_edited(*child))
                return found;
        }
        return nullptr;
    }

    /// CTRL+W on `group`, "7" typed into the field that opens and taken, CTRL+E on `group`.
    template <typename Group>
    void add_type_and_erase(Group& group)
    {
        if (!group.isEnabled())
            return;
        group.keyPressed(juce::KeyPress::createFromDescription("CTRL + W"), &group);
        juce::Label* field = field_being_edited(group);
        if (field == nullptr)
            throw ProbeFailure{"CTRL+W opened no field in the group " + group.getText().toStdString()};
        field->getCurrentTextEditor()->setText("7", false);
        field->hideEditor(false);
        group.keyPressed(juce::KeyPress::createFromDescription("CTRL + E"), &group);
    }

    /// Once the call-out is shown: Return pressed in its length field, nothing typed, counted in
    /// `answers`; a call-out that opens again (the width editor shows a text in its normal form once
    /// more) is answered the same way, up to `rounds` times in all. A call-out without an open length
    /// field, or still open after the last round, is escaped.
    void answer_size_editor_with_return(int& answers, int rounds)
    {
        juce::MessageManager::callAsync([&answers, rounds] {
            auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return;
            juce::TextEditor* editor = nullptr;
            if (auto* field = dynamic_cast<KV::MeasurementLabel*>(field_being_edited(*box)))
                editor = field->getCurrentTextEditor();
            if (editor == nullptr || rounds == 0)
            {
                box->exitModalState(KV::MeasurementCallOutField::escaped);
                return;
            }
            ++answers;
            editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            answer_size_editor_with_return(answers, rounds - 1);
        });
    }

    /// The size editor of `group` opened as a click on its title does and left with Return.
    template <typename Group>
    void reenter_size(Group& group)
    {
        if (!group.isEnabled())
            return;
        int answers = 0;
        answer_size_editor_with_return(answers, 3);
        group.edit_dimension();
        // The last round's check finds no call-out.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        if (answers == 0)
            throw ProbeFailure{"the size editor of the group " + group.getText().toStdString() + " did not open"};
    }

    /// Every length field inside `root` opened and left again, nothing typed, as TAB passes through it.
    void pass_through_lengths(juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* field = dynamic_cast<KV::MeasurementLabel*>(child); field != nullptr && field->isEnabled())
            {
                KV::edit_with_keyboard(*field);
                field->hideEditor(false);
                if (!field->hasKeyboardFocus(true))
                    field->focusLost(juce::Component::focusChangedByTabKey);
                continue;
            }
            pass_through_lengths(*child);
        }
    }

    /// `each` on every group of the door and drawer shape pages and of the dtdb, b. blocks, plywood and
    /// solid tabs, in that order.
    template <typename Each>
    void for_each_group(KV::OrderComponent& editor, const Each& each)
    {
        for (const auto& page : editor.door_tab.get_sub_tabs())
            for (const auto& group : page->get_groups())
                each(*group);
        for (const auto& page : editor.drawer_tab.get_sub_tabs())
            for (const auto& group : page->get_groups())
                each(*group);
        for (KV::ProductTab* tab : std::initializer_list<KV::ProductTab*>{
                 &editor.box_tab, &editor.butcher_block_tab, &editor.plywood_tab, &editor.solid_tab})
            for (const auto& group : tab->get_groups())
                each(*group);
    }

    /// Saves the open order once; its line "save <i>: saved order #<id>" or "save <i>: failed".
    bool save_once(KV::OrderComponent& editor, int i)
    {
        const int boxes_before = failed_save_boxes;
        const bool saved = editor.save() && failed_save_boxes == boxes_before;
        print_line("save " + std::to_string(i) + ": "
                   + (saved ? "saved order #" + std::to_string(editor.get_order_id()) : std::string("failed")));
        return saved;
    }

    /// The write that acts at once named `name` (write_names, link:ID), as its button runs it.
    void perform_write(KV::OrderComponent& editor, const std::string& name)
    {
        auto& invoice = editor.invoice_tab;
        const auto first_row = [&invoice, &name] {
            if (invoice.get_invoice_rows().empty())
                throw ProbeFailure{"the order has no invoice row to " + name};
            return invoice.get_invoice_rows().front().id;
        };
        if (name == "invoice-row")
        {
            // As the invoice tab's double click opens it.
            KV::InvoiceRecordEditor row_editor(first_row());
            row_editor.write_check = [&editor] { return editor.may_write_order(); };
            row_editor.write_at_once = [&editor](const std::string& write, const std::function<void(KV::DBT&)>& body) {
                return editor.write_at_once(write, body);
            };
            row_editor.cost.setText("$99.00", juce::sendNotificationSync);
            row_editor.save();
        }
        else if (name == "invoice-add")
            invoice.buttonClicked(&invoice.pbadd);
        else if (name == "invoice-toggle")
        {
            first_row();
            invoice.table.selectRow(0);
            invoice.buttonClicked(&invoice.pbtoggle);
        }
        else if (name == "invoice-recalculate")
            invoice.buttonClicked(&invoice.pbrecalc_all);
        else if (name == "invoice-remove")
        {
            KV::InvoiceTab::menu_answer = [](const juce::PopupMenu&) { return 1; };
            invoice.tab_name_right_clicked();
            KV::InvoiceTab::menu_answer = nullptr;
        }
        else if (name == "status-now")
            editor.status_tab.buttonClicked(&editor.status_tab.update_now);
        else if (name == "clone")
            editor.order_tab.buttonClicked(&editor.order_tab.clone_button);
        else if (name == "unlink")
        {
            const juce::String own(std::to_string(editor.get_order_id()));
            for (const auto& button : editor.order_tab.member_buttons)
                if (button->getName() == own)
                {
                    editor.order_tab.buttonClicked(button.get());
                    return;
                }
            throw ProbeFailure{"the order is not linked"};
        }
        else if (const auto other = link_target(name); other != 0)
        {
            editor.order_tab.order_number.set_text(juce::String(std::to_string(other)));
            editor.order_tab.buttonClicked(&editor.order_tab.link_button);
        }
    }

    void perform(KV::OrderComponent& editor, const Arguments& arguments);

    /// With KV_PROBE_PAUSE set: says so and waits for a line on standard input.
    void pause_if_asked(std::uint64_t order_id)
    {
        if (std::getenv("KV_PROBE_PAUSE") == nullptr)
            return;
        std::cerr << "kvprobe: paused at order #" << order_id << ", backend " << KV::database_access->backendpid()
                  << std::endl;
        std::string line;
        std::getline(std::cin, line);
    }

    /// Opens the order, performs the action on it and closes its editor again.
    void perform_on_order(std::uint64_t order_id, const Arguments& arguments)
    {
        auto& editor = open_order(order_id);
        struct Closing
        {
            KV::OrderComponent& editor;
            ~Closing() { KV::main_component->close_document(editor); }
        } closing{editor};
        pause_if_asked(order_id);
        perform(editor, arguments);
    }

    void report(const std::string& text)
    {
        KV_LOG_ERROR << "kvprobe: " << text;
        std::cerr << "kvprobe: " << text << std::endl;
    }

    /// The action on each order in turn; with several, each one's output begins with a line naming
    /// it, and a failure of one is reported and the next goes on. False when any failed.
    bool perform_on_orders(const Arguments& arguments)
    {
        if (arguments.order_ids.size() == 1)
        {
            perform_on_order(arguments.order_ids.front(), arguments);
            return true;
        }
        bool all_done = true;
        for (const auto order_id : arguments.order_ids)
        {
            print_line("order #" + std::to_string(order_id));
            // On a line of its own, whatever the libraries left unfinished on standard error.
            std::cerr << "\nkvprobe: order #" << order_id << std::endl;
            try
            {
                perform_on_order(order_id, arguments);
                continue;
            }
            catch (const ProbeFailure& e)
            {
                report(e.text);
            }
            catch (const std::exception& e)
            {
                report(e.what());
            }
            all_done = false;
        }
        return all_done;
    }

    void perform(KV::OrderComponent& editor, const Arguments& arguments)
    {
        if (arguments.action == "load")
        {
            for (const auto& caption : editor.notebook.getTabNames())
                print_line(caption.toStdString());
        }
        else if (arguments.action == "save")
        {
            int count = 1;
            if (arguments.has_argument)
                parse_count(arguments.argument, count);
            int failures = 0;
            for (int i = 1; i <= count; ++i)
                if (!save_once(editor, i))
                    ++failures;
            if (failures != 0)
                throw ProbeFailure{std::to_string(failures) + " of " + std::to_string(count) + " saves failed"};
        }
        else if (arguments.action == "add-erase")
        {
            for (const auto& page : editor.door_tab.get_sub_tabs())
                for (const auto& group : page->get_groups())
                    add_type_and_erase(*group);
            for (const auto& page : editor.drawer_tab.get_sub_tabs())
                for (const auto& group : page->get_groups())
                    add_type_and_erase(*group);
            for (KV::ProductTab* tab : std::initializer_list<KV::ProductTab*>{
                     &editor.box_tab, &editor.butcher_block_tab, &editor.plywood_tab, &editor.solid_tab})
                for (const auto& group : tab->get_groups())
                    add_type_and_erase(*group);
            if (!save_once(editor, 1))
                throw ProbeFailure{"the save failed"};
        }
        else if (arguments.action == "pass-through")
        {
            for_each_group(editor, [](auto& group) { reenter_size(group); });
            for_each_group(editor, [](auto& group) { pass_through_lengths(group); });
            if (!save_once(editor, 1))
                throw ProbeFailure{"the save failed"};
        }
        else if (arguments.action == "write")
            perform_write(editor, arguments.argument);
        else if (arguments.action == "chopsaw")
            print_chopsaw(editor, arguments);
        else if (arguments.action == "pages")
            export_pages(editor, arguments);
        else if (arguments.action == "invoice")
        {
            const auto result = KV::generate_order_invoice(editor);
            if (result.outcome != KV::InvoiceGenerationResult::Outcome::generated)
                throw ProbeFailure{"no invoice was generated for order #" + std::to_string(editor.get_order_id())};
            // The tab reloads after a generation, as it does after the button's click.
            editor.invoice_tab.load_order(editor.get_order_id());
            for (const auto& row : editor.invoice_tab.get_invoice_rows())
                print_line(row.type + "\t" + row.description + "\t" + row.quantity_as_text + "\t" + row.quantity_text
                           + "\t" + row.unit_price.to_string() + "\t" + row.unit_text + "\t"
                           + row.adjustment.to_string() + "\t" + row.additional_notes + "\t"
                           + row.subtotal.to_string());
        }
    }

    void connect_and_load_caches()
    {
        KV::config = std::make_unique<KV::Config>();
        KV::database_access = new KV::DatabaseAccess("ostravik", true);
        KV::set_about_text_source(KV::make_about_text);
        if (KV::config->get_bool(KV::key::ShowConfig, false))
            throw ProbeFailure{"kv would open its settings window first (ShowConfig is on, or the database "
                               "could not be reached); fix the settings file"};
        Vtl::setMetricLimit(static_cast<double>(KV::config->get_int(KV::key::MetricLimit, 0)));
        KV::initialize_look_and_feel();
        if (!KV::run_load_window())
            throw ProbeFailure{"the lookup caches did not load completely"};
    }

    int run(const Arguments& arguments)
    {
        std::unique_ptr<ProbeWindow> window;
        int rc = exit_done;
        try
        {
            connect_and_load_caches();
            window = std::make_unique<ProbeWindow>();
            if (!arguments.opens_order)
                perform_without_order(arguments);
            else if (!perform_on_orders(arguments))
                rc = exit_failed;
        }
        catch (const ProbeExit& e)
        {
            rc = e.code == 0 ? exit_done : exit_failed;
            if (rc != exit_done)
                std::cerr << "kvprobe: the program ended with code " << e.code << std::endl;
        }
        catch (const ProbeFailure& e)
        {
            report(e.text);
            rc = exit_failed;
        }
        catch (const std::exception& e)
        {
            report(e.what());
            rc = exit_failed;
        }
        catch (...)
        {
            std::cerr << "kvprobe: unknown exception" << std::endl;
            rc = exit_failed;
        }
        window.reset();
        // A new invoice may have started a CRM thread that still uses the settings.
        KV::Highrise::wait_for_publishing();
        return rc;
    }
}

int main(int argc, char* argv[])
{
    Arguments arguments;
    if (!parse_arguments(argc, argv, arguments))
    {
        std::cerr << "usage: kvprobe ORDER_ID ACTION [ARG]   or   kvprobe ACTION [ARG]\n"
                     "  ORDER_ID  a decimal order id, 0 for a new order; or several, separated by commas,\n"
                     "            taken in turn\n"
                     "  ACTION    on an order:\n"
                     "            load (prints the captions of the order's tabs)\n"
                     "            save [N] (saves the order N times, default 1)\n"
                     "            add-erase (CTRL+W, \"7\" and CTRL+E in every group, then saves once)\n"
                     "            pass-through (every group's size and line length left as shown, then saves once)\n"
                     "            chopsaw [DIR] (prints the order's chop-saw file, or writes it into DIR)\n"
                     "            pages DIR (writes the order's page files into DIR, prints those kept)\n"
                     "            invoice (generates the invoice and prints its rows)\n"
                     "            write NAME (a write that acts at once: invoice-row, invoice-add,\n"
                     "            invoice-toggle, invoice-recalculate, invoice-remove, status-now, clone,\n"
                     "            link:ID, unlink)\n"
                     "            without an order:\n"
                     "            chopsaw-folder (prints the folder the chop-saw files go to)\n"
                     "            schedules DIR (exports the production schedule's reports into DIR)\n"
                     "  DIR       an absolute path of a folder\n";
        return exit_bad_arguments;
    }

    reserve_standard_output();
    KV::initialize_logging("KV");
    answer_boxes();
    KV::exit_handler = [](int code) { throw ProbeExit{code}; };
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    int rc = exit_done;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << "kvprobe: no display (set DISPLAY)" << std::endl;
            return exit_failed;
        }
        rc = run(arguments);
        if (KV::database_access != nullptr)
        {
            try
            {
                KV::write_running_row(*KV::database_access, KV::stop_row_description(rc));
            }
            catch (const std::exception& e)
            {
                KV_LOG_ERROR << "could not record the stop in the order history: " << e.what();
            }
        }
        auto* db = KV::database_access;
        KV::database_access = nullptr;
        delete db;
        KV::config.reset();
    }
    KV_LOG_INFO << "kvprobe: exiting with rc=" << rc;
    KV::flush_log();
    return rc;
}
