/*
 * Carries the behaviour shared by the pages of an open order: guarded steps, unsaved-change and
 * attention flags, tab colours, and ids that must survive a rolled-back save. The order editor
 * passed to the constructor supplies the order id, the read-only state and the three notebooks in
 * which a tab looks itself up. A flag change recolours the tab at its place in its notebook, then
 * climbs to the door or drawer tab when the page is one of their shapes. Loading, saving and
 * refreshing go through run_guarded, so callers meet either a Vtl::Exception already reported or a
 * KV::LineRefused. Ids are remembered before a save and restored after a rollback.
 */
#include "BaseTab.h"

#include <algorithm>
#include <functional>

#include <pqxx/except>

#include "KVLineCheck.h"
#include "KVLogging.h"
#include "TabbedComponent2.h"
#include "VtlException.h"

namespace
{
    /// Runs one tab step; whatever it throws is reported once and thrown on as a Vtl::Exception that
    /// names the wrapper `function` and needs no more reporting. A line the step does not take is
    /// thrown on as it is: the work that met it names the line in a box of its own.
    void run_guarded(const char* function, const std::function<void()>& step)
    {
        // Takes a modifiable exception because needs_reporting is cleared only after the report; a
        // handler further up then sees the error as already shown. The throw copies ex, so the
        // caller's local variable may go out of scope.
        const auto report_and_throw = [](Vtl::Exception& ex, int line) {
            KV::log_and_show_exception(&ex, __FILE__, line);
            ex.needs_reporting = false;
            throw ex;
        };
        try
        {
            step();
        }
        catch (const KV::LineRefused& refused)
        {
            // Handlers are tried from top to bottom, so this one stands before the general ones
            // that would turn the refusal into a Vtl::Exception. The bare throw passes on the
            // original object with its own type.
            KV_LOG_WARNING << function << ": " << refused.what();
            throw;
        }
        catch (const Vtl::Exception& e)
        {
            // The caught object is const, so a copy is made whose needs_reporting can be changed.
            Vtl::Exception ex(e);
            report_and_throw(ex, __LINE__);
        }
        catch (const pqxx::pqxx_exception& e)
        {
            // Concrete pqxx errors usually derive from std::exception as well, so this handler has
            // to come before that one to keep the database error's own type for the Vtl::Exception
            // constructor.
            Vtl::Exception ex(function, __FILE__, __LINE__, e);
            report_and_throw(ex, __LINE__);
        }
        catch (const std::exception& e)
        {
            Vtl::Exception ex(function, __FILE__, __LINE__, e);
            report_and_throw(ex, __LINE__);
        }
        catch (...)
        {
            Vtl::Exception ex(function, __FILE__, __LINE__, "unknown exception", "");
            report_and_throw(ex, __LINE__);
        }
    }

    /// The index of `content` in `notebook`, or -1. An empty notebook is not searched.
    int index_in(const juce::TabbedComponent* notebook, const juce::Component* content)
    {
        if (notebook == nullptr || notebook->getNumTabs() == 0)
            return -1;
        for (int i = 0; i < notebook->getNumTabs(); ++i)
            if (notebook->getTabContentComponent(i) == content)
                return i;
        return -1;
    }
}

namespace KV
{
    ColumnValue id_column_value(std::uint64_t id)
    {
        if (id == 0)
            return std::nullopt;
        return std::to_string(id);
    }

    juce::Colour tab_colour(bool show_modified, bool needs_attention, int index)
    {
        if (show_modified)
            return juce::Colour(0xFFFFE8FFu);
        if (needs_attention)
            return juce::Colour(0xFFFFFF80u);
        // Neighbouring tabs differ by 4 steps of grey: index 0 gives 255, index 3 gives 243. The
        // cast keeps the low 8 bits, so index 63 gives 3 and index 64 starts again at 255.
        const auto grey = static_cast<juce::uint8>(255 - 4 * index);
        return juce::Colour(grey, grey, grey);
    }

    OrderEditor* find_order_editor(const juce::Component& component)
    {
        // The walk starts at the parent, so a tab passed in is not matched itself, only one that
        // encloses it.
        for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
            if (auto* tab = dynamic_cast<BaseTab*>(parent))
                return &tab->get_order_component();
        return nullptr;
    }

    BaseTab::BaseTab(OrderEditor& owner, const juce::String& name)
        : juce::Viewport("viewport for " + name),
          tab_name(name),
          canvas("canvas for " + name),
          order_component(owner)
    {
        KV_LOG_TRACE << order_id_text() << ": creating notebook tab: " << tab_name;
        // The four values are the left, top, right and bottom edges, not a width and a height: in
        // a parent of 800 by 600 the tab becomes 790 by 560.
        juce::RelativeRectangle("10, 40, parent.width, parent.height").applyToComponent(*this);
        // The false keeps ownership here: canvas is a member, and the viewport must not delete it.
        setViewedComponent(&canvas, false);
        // The canvas holds the focus while no field of the page has it: the page's keys then work as
        // soon as it is shown, and nothing a reload deletes holds the focus.
        canvas.setWantsKeyboardFocus(true);
    }

    BaseTab::~BaseTab()
    {
        KV_LOG_TRACE << order_id_text() << ": destroying notebook tab: " << tab_name;
        // Members are destroyed before the base class, so the canvas is detached while both it and
        // the viewport still exist.
        setViewedComponent(nullptr, false);
    }

    void BaseTab::register_save_id(std::uint64_t& id)
    {
        // Entries are matched by the variable's address, not its value. Registering the same
        // variable again therefore replaces its entry and takes the current value as the one to go
        // back to.
        unregister_save_id(id);
        save_ids.emplace_back(&id, id);
    }

    void BaseTab::unregister_save_id(std::uint64_t& id)
    {
        save_ids.erase(std::remove_if(save_ids.begin(), save_ids.end(),
                                      [&id](const auto& entry) { return entry.first == &id; }),
                       save_ids.end());
    }

    void BaseTab::remember_save_ids()
    {
        // Reads through the stored pointers, so each registered variable must still exist. With an
        // id of 0 remembered here, a save that draws 57 and rolls back ends with 0 again in
        // restore_save_ids.
        for (auto& entry : save_ids)
            entry.second = *entry.first;
    }

    void BaseTab::restore_save_ids()
    {
        // Ids the save left alone are skipped, so the log names just those that really go back.
        // The remembered values stay in place until the next remember_save_ids.
        for (auto& entry : save_ids)
            if (*entry.first != entry.second)
            {
                KV_LOG_WARNING << order_id_text() << ": " << tab_name << " tab: the rolled-back save drew id "
                               << *entry.first << "; it goes back to " << entry.second;
                *entry.first = entry.second;
            }
    }

    juce::String BaseTab::order_id_text() const
    {
        return juce::String(order_component.get_order_id());
    }

    bool BaseTab::has_modifications()
    {
        if (modified)
            KV_LOG_TRACE << "tab \"" << tab_name << "\" has modifications";
        return modified;
    }

    void BaseTab::set_read_write(bool read_write)
    {
        KV_LOG_TRACE << order_id_text() << ": setting " << (read_write ? "read-write" : "read-only") << " mode on "
                     << tab_name << " tab";
        // Only the canvas is disabled, not the viewport around it, so a read-only page can still
        // be scrolled.
        canvas.setEnabled(read_write);
    }

    void BaseTab::set_read_only()
    {
        set_read_write(false);
    }

    void BaseTab::prepare_save() {}

    std::optional<LineProblem> BaseTab::check_lines()
    {
        return std::nullopt;
    }

    void BaseTab::tab_focus_gained() {}
    void BaseTab::tab_focus_lost() {}
    void BaseTab::tab_resized() {}
    void BaseTab::rebuild_invoice(DBT&, std::uint64_t, bool) {}

    void BaseTab::update_tab_colour()
    {
        juce::TabbedComponent* notebooks[] = {&order_component.get_notebook(), order_component.get_door_notebook(),
                                              order_component.get_drawer_notebook()};
        juce::TabbedComponent* notebook = nullptr;
        int index = -1;
        for (auto* candidate : notebooks)
        {
            // The door and drawer notebooks may be null; index_in answers -1 for those, and the
            // search moves on.
            index = index_in(candidate, this);
            if (index >= 0)
            {
                notebook = candidate;
                break;
            }
        }
        if (notebook == nullptr)
        {
            // The flags have already been stored by the callers in this class, so a tab not yet in
            // a notebook keeps its state but not its colour; update_tab_colour has to run again
            // once it has been added.
            KV_LOG_ERROR << order_id_text() << ": failed to find a tab while attempting to set the background colour";
            return;
        }

        if (show_modified)
            KV_LOG_TRACE << order_id_text() << ": setting background colour to show modifications to " << tab_name
                         << " tab";
        else if (needs_attention)
            KV_LOG_TRACE << order_id_text() << ": setting background colour to yellow for " << tab_name << " tab";
        else
            KV_LOG_TRACE << order_id_text() << ": removing alternate background colour for " << tab_name << " tab";
        notebook->setTabBackgroundColour(index, tab_colour(show_modified, needs_attention, index));
    }

    void BaseTab::set_needs_attention(bool flag)
    {
        // A new tab starts with needs_attention set, so passing true to it returns here without
        // colouring it or telling the parent.
        if (needs_attention == flag)
            return;
        needs_attention = flag;
        update_tab_colour();
        if (auto* parent = find_parent_tab())
            parent->set_needs_attention(flag);
    }

    void BaseTab::set_modified(bool flag)
    {
        // Both flags are compared because a tab may set show_modified alone; if only modified were
        // tested, that colour could remain after a clear.
        if (modified != flag || show_modified != flag)
        {
            if (flag)
                KV_LOG_TRACE << order_id_text() << ": toggling modification flag to TRUE for " << tab_name << " tab";
            else
                KV_LOG_TRACE << order_id_text() << ": clearing modification flag for " << tab_name << " tab";
            modified = flag;
            show_modified = flag;
            update_tab_colour();
        }
        // Stands outside the test so that the parent is told even when this tab's flags already
        // match. The climb ends at a tab of the order notebook, for which find_parent_tab returns
        // null.
        if (auto* parent = find_parent_tab())
            parent->set_modified(flag);
    }

    void BaseTab::set_modified_and_attention(bool modified_flag, bool attention_flag)
    {
        // Collects the changes so that the tab is recoloured at most once, after both kinds of
        // flag hold their new values. Unlike set_needs_attention, an unchanged attention flag
        // still goes on to the parent.
        bool modified_changed = false;
        if (modified != modified_flag || show_modified != modified_flag)
        {
            modified = modified_flag;
            show_modified = modified_flag;
            modified_changed = true;
        }
        if (needs_attention != attention_flag)
        {
            needs_attention = attention_flag;
            update_tab_colour();
        }
        else if (modified_changed)
        {
            update_tab_colour();
        }
        if (auto* parent = find_parent_tab())
            parent->set_modified_and_attention(modified_flag, attention_flag);
    }

    void BaseTab::tab_name_right_clicked()
    {
        KV_LOG_TRACE << tab_name << " is ignoring a right-mouse-click on the tab name";
    }

    void BaseTab::focusGained(FocusChangeType cause)
    {
        KV_LOG_TRACE << order_id_text() << ": notebook tab has gained focus: " << tab_name;
        juce::Viewport::focusGained(cause);
        tab_focus_gained();
        // Asked after the hook, so changes made there count. has_modifications is virtual, and its
        // answer goes into both flags, which brings show_modified back in line with it.
        set_modified(has_modifications());
    }

    void BaseTab::focusLost(FocusChangeType cause)
    {
        KV_LOG_TRACE << order_id_text() << ": notebook tab has lost focus: " << tab_name;
        juce::Viewport::focusLost(cause);
        tab_focus_lost();
        set_modified(has_modifications());
    }

    void BaseTab::resized()
    {
        KV_LOG_TRACE << order_id_text() << ": notebook tab was resized: " << tab_name;
        // The viewport lays itself out first, so tab_resized can read the new view size.
        juce::Viewport::resized();
        tab_resized();
    }

    BaseTab* BaseTab::find_parent_tab()
    {
        // The parent is found by its caption, wherever the editor's table of tabs puts it.
        const char* parent_name = nullptr;
        if (index_in(order_component.get_door_notebook(), this) >= 0)
            parent_name = "doors";
        else if (index_in(order_component.get_drawer_notebook(), this) >= 0)
            parent_name = "drawers";
        if (parent_name == nullptr)
            return nullptr;
        auto& notebook = order_component.get_notebook();
        // Compares the name given to the tab's constructor, so the door and drawer tabs must keep
        // exactly "doors" and "drawers"; otherwise null is returned and flag changes stop at the
        // sub-tab. Contents that are not a BaseTab are passed over.
        for (int i = 0; i < notebook.getNumTabs(); ++i)
            if (auto* tab = dynamic_cast<BaseTab*>(notebook.getTabContentComponent(i));
                tab != nullptr && tab->get_tab_name() == parent_name)
                return tab;
        return nullptr;
    }

    bool BaseTab::is_read_only() const
    {
        return order_component.is_read_only();
    }

    void BaseTab::try_load_order(std::uint64_t order_id)
    {
        KV_LOG_TRACE << order_id << ": load order: " << tab_name << " tab";
        run_guarded("KV::BaseTab::try_load_order", [&] {
            // The flags are cleared after loading, so a change marked while the fields are being
            // filled does not count as the user's. If load_order throws, the two lines below are
            // skipped. needs_attention is not touched here.
            load_order(order_id);
            modified = false;
            set_modified(false);
        });
    }

    void BaseTab::try_prepare_save()
    {
        KV_LOG_TRACE << order_id_text() << ": prepare save: " << tab_name << " tab";
        run_guarded("KV::BaseTab::try_prepare_save", [&] { prepare_save(); });
    }

    void BaseTab::try_save_order(ColumnMap& columns)
    {
        KV_LOG_TRACE << order_id_text() << ": save order (map): " << tab_name << " tab";
        // Both overloads hand run_guarded the same function name; the trace line before it tells
        // the map step from the transaction step.
        run_guarded("KV::BaseTab::try_save_order", [&] { save_order(columns); });
    }

    void BaseTab::try_save_order(DBT& transaction)
    {
        KV_LOG_TRACE << order_id_text() << ": save order (transaction): " << tab_name << " tab";
        run_guarded("KV::BaseTab::try_save_order", [&] { save_order(transaction); });
    }

    void BaseTab::try_rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
    {
        KV_LOG_TRACE << order_id_text() << ": rebuild invoice: " << tab_name << " tab";
        run_guarded("KV::BaseTab::try_rebuild_invoice",
                    [&] { rebuild_invoice(transaction, invoice_id, retail_sale); });
    }

    void BaseTab::try_refresh_order()
    {
        KV_LOG_TRACE << order_id_text() << ": refresh order: " << tab_name << " tab";
        run_guarded("KV::BaseTab::try_refresh_order", [&] { refresh_order(); });
    }
}
