// The order editor against a sample database of the test's own: the editing lock between two
// connections, loading, saving (and failing to save), the history tab and the find box. Boxes are
// answered through the dialog layer and bubbles recorded, never shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "CommitLoss.h"
#include "FindComponent.h"
#include "GuiTestSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVEntryPoints.h"
#include "KVIdentity.h"
#include "KVKeyPresses.h"
#include "TestDb.h"
#include "KVUtilities.h"
#include "MainComponent.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "OrderLock.h"
#include "OrderTexts.h"
#include "VtlException.h"

using KV::test::LogCapture;

namespace
{
    /// Records the bubbles shown while it lives.
    class BubbleLog
    {
    public:
        // The recorder lambda captures `this`, so the log has to stay at one address while it is
        // installed. Declare it as a local in the test, after the editor has been opened if the
        // bubbles of opening are not wanted.
        BubbleLog()
        {
            // Installing a recorder hands back the one that was there before. Keeping it lets the
            // destructor put it back, so logs may nest as long as they end in the reverse order of
            // their creation.
            previous = KV::set_bubble_recorder(
                [this](juce::Component&, const juce::String& text) { texts.push_back(text.toStdString()); });
        }
        ~BubbleLog() { KV::set_bubble_recorder(previous); }
        std::vector<std::string> texts;

    private:
        KV::BubbleRecorder previous;
    };

    /// Writes solid lines as the solid tab does: its header row once (its id kept in the order's ids),
    /// then its lines deleted and inserted again at every save; a line header id of its own is
    /// registered with the tab base. It can be told to fail after it has written its rows.
    class SolidRowsTab : public KV::BaseTab
    {
    public:
        // The owner is stored in `editor` and also given to the base class, from which
        // `save_order` gets it back through `get_order_component()`.
        SolidRowsTab(KV::OrderComponent& owner) : BaseTab(owner, "solid"), editor(owner)
        {
            // The registration covers the member itself, not its value of 0 at this moment. No
            // code in this class sets `own_header_id` back after a failed save, yet the tests
            // expect it to be 0 again, so that restoring hangs on this line.
            register_save_id(own_header_id);
        }
        // Unregisters while the editor is still there: `rows_tab` is a member of a class derived
        // from the editor, and members are destroyed before the base class.
        ~SolidRowsTab() override { unregister_save_id(own_header_id); }

        // Loading leaves `own_header_id` untouched. The tests therefore open a `SolidEditor` for
        // orders without a solid header row, and the id first becomes non-zero through a save.
        void load_order(std::uint64_t) override {}
        void save_order(KV::ColumnMap&) override {}
        void refresh_order() override {}
        // Runs inside the transaction of the save and never commits itself, so its rows stand or
        // fall with everything else the save writes.
        void save_order(KV::DBT& transaction) override
        {
            // As a product tab does: through what every tab may ask of its editor.
            auto& owner = get_order_component();
            // Zero means that the order has no solid header row yet. After the first successful
            // save the id is non-zero, the insert below is skipped and the same header row is used
            // again.
            std::uint64_t header = owner.find_order_ids()->solid_orders_id;
            if (header == 0)
            {
                // `RETURNING id` gives the id the database drew in the same statement, and `exec1`
                // insists on exactly one row.
                header = transaction
                             .exec1("INSERT INTO kelvane.solid_orders (orders_id) VALUES ("
                                    + std::to_string(owner.get_order_id()) + ") RETURNING id")[0][0]
                             .as<std::uint64_t>();
                // Both copies are set together: the order's ids, which the next save reads, and
                // the registered member. After a rollback both have to go back to 0, or the next
                // save would insert lines under a header row that no longer exists.
                owner.store_header_id(&KV::OrderIds::solid_orders_id, header);
                own_header_id = header;
            }
            // These two checks run at every save, so they also catch an id that was restored in
            // one place and not in the other after an earlier failure.
            EXPECT_EQ(owner.find_order_ids()->solid_orders_id, header);
            EXPECT_EQ(own_header_id, header) << "the registered id follows the order's";
            // Deleting before inserting keeps the number of lines at one however often the order
            // is saved. The tests count `kelvane.solid` to see that no line is doubled.
            transaction.exec("DELETE FROM kelvane.solid WHERE solid_orders_id=" + std::to_string(header));
            // The aggregate `min(t)` over the unnested enum gives exactly one row, holding the
            // first value of the type, so the test needs no label by name. The quantity of 2 is
            // what later appears as the last part of "saved:order saved:2".
            transaction.exec("INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) "
                             "SELECT "
                             + std::to_string(header) + ", min(t), 2, 100, 200 FROM unnest(enum_range(NULL::kelvane.solid_type)) t");
            // Throwing here, after the header row and the line exist in the transaction, makes the
            // rollback and the restoring of the ids observable. Throwing earlier would leave
            // nothing to undo.
            if (fail_after_writing)
                throw Vtl::Exception(VTL_HERE, "the solid tab failed on purpose");
        }

        KV::OrderComponent& editor;
        // Zero until a save has inserted the header row. It must hold the same value as the
        // order's `solid_orders_id` at the end of the insert branch and at every later save.
        std::uint64_t own_header_id = 0;
        // Read at each save, so a test can let one save fail and then clear it to let the next one
        // succeed in the same editor.
        bool fail_after_writing = false;
    };

    /// An order editor whose solid tab writes rows.
    class SolidEditor : public KV::OrderComponent
    {
    public:
        using OrderComponent::OrderComponent;
        // While the base class constructor or destructor runs, a virtual call reaches the base
        // version, not this one. The replaced tab therefore takes part only once the `SolidEditor`
        // is fully built, which covers every call to `save()` from a test.
        std::array<KV::BaseTab*, 18> get_all_tabs() override
        {
            auto tabs = OrderComponent::get_all_tabs();
            // Place 8 of the array is the solid tab's. The pointer stays valid because `rows_tab`
            // lives as long as the editor, and the array keeps its fixed size of 18.
            tabs[8] = &rows_tab;
            return tabs;
        }
        // Built after the base class, so the editor it is given is already complete as an
        // `OrderComponent`.
        SolidRowsTab rows_tab{*this};
    };

    // The tests use two sessions of the same database: the program's own (`db`), which the editors
    // work through, and `other`, which plays a second program. Advisory locks belong to a session,
    // so a conflict can only be shown with both.
    class OrderDatabase : public KVTest::CachesDatabaseTest
    {
    protected:
        // The base class goes first because `db` is used right after it. The window and the
        // document area are members and already exist by then.
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            KV::test::ensure_look_and_feel();
            // The schedule tab reads the default shift counts from the caches.
            db->load_all_lookup_tables();
            // The area becomes a child of the window, so that key presses sent to `window` can
            // reach a field of an open order. The sizes give the components real bounds to lay out
            // and take the focus in.
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
        }

        // The documents close first because closing an order still clears its lock in the
        // database, which needs a working connection. The second connection ends next, before the
        // base class takes down what it set up.
        void TearDown() override
        {
            // Each close removes the document, so taking number 0 again and again empties the area
            // without skipping any. The `false` closes without asking about unsaved changes, which
            // several tests leave behind.
            while (area.getNumDocuments() > 0)
                area.closeDocument(area.getDocument(0), false);
            other.reset();
            CachesDatabaseTest::TearDown();
        }

        // Opens an editor in the document area, with 0 standing for a new order. The area takes
        // the ownership, so the reference returned is valid only until that document is closed.
        // The template argument lets a test ask for a `SolidEditor` instead.
        template <typename Editor = KV::OrderComponent>
        Editor& open(std::uint64_t order_id = 0)
        {
            auto editor = std::make_unique<Editor>(order_id);
            auto& shown = *editor;
            // An `EXPECT` is used since an `ASSERT` can only stand in a function that returns
            // nothing.
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        // Inserts the row directly, without an editor, so the order starts with no history rows
        // and no lock. That is why the tests can expect a history of "" or of "saved" events alone
        // for such an order.
        std::uint64_t new_order()
        {
            return std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
        }

        /// A second program's connection to the test's database.
        pqxx::connection& other_program()
        {
            // Opened at first use and then kept, since a session's advisory locks last only as
            // long as its connection. Resetting `other` is how a test lets the second program end.
            if (!other)
                {
                const KVTest::Cluster cluster{KVTest::db_admin_conninfo(), KVTest::db_host(), KVTest::db_port(),
                                              KVTest::db_user(), KVTest::db_password(), KVTest::db_ca_file()};
                other = std::make_unique<pqxx::connection>(KVTest::conninfo_for(cluster, database));
            }
            return *other;
        }

        // Runs one statement on the second connection without a transaction block, so a change
        // takes effect at once for the other sessions. `exec1` throws unless exactly one row comes
        // back, which is why the updates passed in end with `RETURNING id`. SQL NULL and an empty
        // text both come back as "".
        std::string other_value(const std::string& sql)
        {
            pqxx::nontransaction t(other_program());
            const auto field = t.exec1(sql)[0];
            return field.is_null() ? std::string() : field.c_str();
        }

        /// Whether any connection to the test's database holds the advisory lock on `id`.
        bool advisory_lock_held(std::uint64_t id)
        {
            // PostgreSQL shows a lock taken with one 64-bit key as two halves: the upper 32 bits
            // in `classid`, the lower in `objid`, with `objsubid` 1. Order 7 thus appears as 0, 7,
            // 1, and the query works for ids below 2^32. The view covers the whole server, hence
            // the condition on the database, and `granted` leaves out sessions that are merely
            // waiting.
            return value("SELECT count(*) FROM pg_catalog.pg_locks WHERE locktype='advisory' AND database=(SELECT oid "
                         "FROM pg_catalog.pg_database WHERE datname=current_database()) AND classid=0 AND objid="
                         + std::to_string(id) + " AND objsubid=1 AND granted")
                   != "0";
        }

        /// A closed connection's locks go once its server process has ended.
        void wait_until_free(std::uint64_t id)
        {
            // Polls for at most 1000 times 20 ms, about 20 seconds, and stops as soon as the lock
            // is gone.
            for (int i = 0; i < 1000 && advisory_lock_held(id); ++i)
                juce::Thread::sleep(20);
            // A failure here ends only this helper and marks the test as failed; the calling test
            // goes on.
            ASSERT_FALSE(advisory_lock_held(id));
        }

        std::string lock_user(std::uint64_t id)
        {
            // This is the name half of the lock, which is only information for people. It may
            // differ from what `advisory_lock_held` says, and several tests set the two apart on
            // purpose.
            return value("SELECT lock_username FROM kelvane.orders WHERE id=" + std::to_string(id));
        }

        std::string history(std::uint64_t id)
        {
            // Gives the events in the order they were written, for example "created:order
            // created:0,saved:order saved:2", where the last number is the count of solids. A row
            // with NULL in one of the three parts would vanish from the list, because `||` then
            // gives NULL and `string_agg` skips it.
            return value("SELECT string_agg(event || ':' || description || ':' || number_of_solids, ',' ORDER BY id) "
                         "FROM kelvane.order_history WHERE orders_id="
                         + std::to_string(id));
        }

        /// Types `text` into `field` as a user does: the field takes the focus and opens its editor,
        /// then one key press per character. The focus stays in the field.
        void type_into(KV::TextLabel& field, const std::string& text)
        {
            // Shared by the tests that need the real path from the keyboard into a field, with an
            // open text editor, instead of a text set from code. Typing "PO-A" over a loaded
            // "PO-0" leaves "PO-A".
            field.grabKeyboardFocus();
            field.showEditor();
            auto* editor = field.getCurrentTextEditor();
            ASSERT_NE(editor, nullptr);
            // Without the focus the key presses below would go elsewhere and the test would save
            // an unchanged field.
            ASSERT_TRUE(editor->hasKeyboardFocus(false));
            for (const char c : text)
                window.press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
            // Lets the message loop run for a moment, so that notifications posted by the typing
            // are delivered before the test goes on.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }

        /// The program's connection loses every lock, as a renewed connection does; another program then
        /// saves the order (taking and giving back the lock) with `columns` set.
        void other_program_saves(std::uint64_t id, const std::string& columns)
        {
            // Used after an editor was opened: it leaves that editor believing it may edit, while
            // the lock is free and the stored order is newer than the one loaded.
            const auto ids = std::to_string(id);
            // Drops the advisory locks of the program's session but leaves the name in the order's
            // row, as a lost connection would.
            db->exec("SELECT pg_advisory_unlock_all()", "");
            ASSERT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t");
            // Raising `revision` is what marks the order as saved by someone else. Once the lock
            // is given back below, this number is the remaining sign that the order loaded earlier
            // is out of date.
            other_value("UPDATE kelvane.orders SET " + columns + ", last_updated=NOW(), revision=revision+1 WHERE id=" + ids
                        + " RETURNING id");
            other_value("SELECT pg_advisory_unlock(" + ids + ")");
        }

        // Declared before `area`, so it is destroyed after it and the area can still leave its
        // parent window.
        KV::test::FocusWindow window;
        KV::MainComponent area;
        std::unique_ptr<pqxx::connection> other;
    };
}

TEST_F(OrderDatabase, AnOpenedOrderHoldsBothHalvesOfItsLockUntilItCloses)
{
    const auto id = new_order();
    // A name in the row without an advisory lock behind it is what a program leaves when it ends
    // without closing the order. The name alone must not keep anyone out.
    run("UPDATE kelvane.orders SET lock_username='gone@old-desk' WHERE id=" + std::to_string(id));
    // The fixture's responder collects boxes over the whole test, so it is emptied before the step
    // whose boxes are to be counted.
    boxes->clear();
    auto& editor = open(id);
    EXPECT_TRUE(boxes->requests().empty()) << "a departed holder's name is overwritten silently";
    EXPECT_FALSE(editor.is_read_only());
    EXPECT_TRUE(editor.pbsave.isEnabled());
    EXPECT_EQ(lock_user(id), KV::get_user_and_host());
    EXPECT_NE(value("SELECT lock_timestamp IS NOT NULL FROM kelvane.orders WHERE id=" + std::to_string(id)), "f");
    EXPECT_TRUE(advisory_lock_held(id));
    // `pg_try_advisory_lock` answers at once with "f" instead of waiting, so a held lock cannot
    // hang the test.
    EXPECT_EQ(other_value("SELECT pg_try_advisory_lock(" + std::to_string(id) + ")"), "f");

    // The editor is destroyed here; from now on only the id kept outside it may be used.
    area.closeDocument(&editor, false);
    EXPECT_EQ(lock_user(id), "");
    EXPECT_EQ(value("SELECT lock_timestamp IS NULL FROM kelvane.orders WHERE id=" + std::to_string(id)), "t");
    EXPECT_FALSE(advisory_lock_held(id));
}

TEST_F(OrderDatabase, AnOrderHeldByAnotherProgramOpensReadOnlyWithTheLockReport)
{
    // In both cases the second program holds the advisory lock; they differ in what the row says.
    // With no name stored, the report has to fall back on 'unknown'.
    struct
    {
        const char* lock_columns;
        const char* holder;
    } cases[] = {
        {"lock_username='bob@saw', lock_timestamp=NOW()", "bob@saw"},
        {"lock_username=NULL, lock_timestamp=NULL", "'unknown'"},
    };
    for (const auto& c : cases)
    {
        const auto id = new_order();
        const auto ids = std::to_string(id);
        run("UPDATE kelvane.orders SET " + std::string(c.lock_columns) + " WHERE id=" + ids);
        // Taken before the editor opens, since the lock is tried while the order is being opened.
        ASSERT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t");
        boxes->clear();
        LogCapture log;
        auto& editor = open(id);
        // Asserted rather than expected, because the lines below read the first box.
        ASSERT_EQ(boxes->requests().size(), 1u) << c.holder;
        EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Order #" + ids + " locked!");
        EXPECT_EQ(boxes->requests()[0].text.toStdString(), "Order is already opened for editing by " + std::string(c.holder) + ".");
        // The expected text stops after " on " because a time follows that the test cannot know.
        EXPECT_NE(log.text().find("warning|" + ids + ": order locked by " + c.holder + " on "), std::string::npos);
        EXPECT_TRUE(editor.is_read_only());
        EXPECT_FALSE(editor.pbsave.isEnabled());
        EXPECT_EQ(editor.notebook.getNumTabs(), 18) << "loaded all the same";

        area.closeDocument(&editor, false);
        // A NULL name reads as "", so this covers both cases. An editor that never had the lock
        // must not clear the holder's name when it closes.
        EXPECT_EQ(lock_user(id), c.holder == std::string("bob@saw") ? "bob@saw" : "")
            << "a read-only editor leaves the row alone";
        other_value("SELECT pg_advisory_unlock(" + ids + ")");
    }
}

TEST_F(OrderDatabase, TheLockButtonReleasesTakesBackAndRespectsAnotherHolder)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    BubbleLog bubbles;

    // Two modified tabs give the "2 tabs" of the question below. Without unsaved changes the lock
    // button releases at once, as the later clicks show.
    editor.customer_tab.set_modified(true);
    editor.wood_tab.set_modified(true);
    {
        // The number is the index of the button in the box's list: 0 is "Drop Changes And Lock"
        // and 1 is "Cancel". The responder stands in for the fixture's one while its block lasts.
        KV::ScopedBoxResponder answers(1);  // "Cancel"
        editor.keyPressed(KV::key_presses().ctrl_l, &editor);
        ASSERT_EQ(answers.requests().size(), 1u);
        EXPECT_EQ(answers.requests()[0].title.toStdString(), "Lock order #" + ids + "?");
        EXPECT_EQ(answers.requests()[0].text,
                  "This order has 2 tabs with unsaved modifications.  Drop all changes and lock the order?");
        EXPECT_EQ(answers.requests()[0].buttons, juce::StringArray({"Drop Changes And Lock", "Cancel"}));
        EXPECT_EQ(answers.requests()[0].default_button, 1) << "Return keeps the changes";
    }
    EXPECT_FALSE(editor.is_read_only());
    {
        KV::ScopedBoxResponder answers(0);  // "Drop Changes And Lock": reloads, then releases
        editor.buttonClicked(&editor.pblock);
    }
    // Dropping the changes has to come before the release, or a read-only editor would go on
    // showing edits that were never stored.
    EXPECT_TRUE(editor.get_modified_tab_names().empty());
    EXPECT_TRUE(editor.is_read_only());
    EXPECT_FALSE(editor.pbsave.isEnabled());
    EXPECT_EQ(lock_user(id), "");
    EXPECT_FALSE(advisory_lock_held(id));

    // With the lock free and no name in the row, the same button takes it back without a question.
    editor.buttonClicked(&editor.pblock);
    EXPECT_FALSE(editor.is_read_only());
    EXPECT_EQ(lock_user(id), KV::get_user_and_host());
    EXPECT_TRUE(advisory_lock_held(id));

    // Another program takes the lock while the row names it.
    editor.buttonClicked(&editor.pblock);
    // Possible only because the click before released the advisory lock. From here both halves
    // belong to the other program.
    ASSERT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t");
    other_value("UPDATE kelvane.orders SET lock_username='bob@saw' WHERE id=" + ids + " RETURNING id");
    {
        // Agreeing to the question is permission to try, no more: the advisory lock is still held
        // elsewhere, so the attempt fails and the editor stays read-only.
        KV::ScopedBoxResponder answers(0);  // "Acquire Lock"
        editor.buttonClicked(&editor.pblock);
        ASSERT_EQ(answers.requests().size(), 1u);
        EXPECT_EQ(answers.requests()[0].text,
                  "This order is locked by bob@saw. Continue with the attempt to acquire the lock?");
    }
    EXPECT_TRUE(editor.is_read_only());
    EXPECT_EQ(lock_user(id), "bob@saw");
    // One bubble for each of the five clicks, in order. The first is from the cancelled question
    // and the last from the failed attempt.
    EXPECT_EQ(bubbles.texts, (std::vector<std::string>{"Cancelled lock due to unsaved changes.",
                                                       "Editing lock was released.", "Editing lock was acquired.",
                                                       "Editing lock was released.",
                                                       "Failed to acquire editing lock from bob@saw."}));

    // The holder ends; its name stays in the row, and "Acquire Lock" now succeeds.
    other.reset();
    // The server frees the locks when it notices that the client has gone, which may be a moment
    // after the connection is closed here. Clicking at once could still find the lock held.
    wait_until_free(id);
    bubbles.texts.clear();
    {
        KV::ScopedBoxResponder answers(0);
        editor.buttonClicked(&editor.pblock);
    }
    EXPECT_FALSE(editor.is_read_only());
    // The bubble names the previous holder because the name was still in the row, though the lock
    // itself was free.
    EXPECT_EQ(bubbles.texts, std::vector<std::string>{"Editing lock was acquired from bob@saw."});
    EXPECT_EQ(lock_user(id), KV::get_user_and_host());
}

TEST_F(OrderDatabase, TheLockButtonGivesUpALockWhoseRowNamesSomeoneElse)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    // This session still holds the advisory lock, but the row now names someone else. The two
    // halves contradict each other, and the row wins.
    run("UPDATE kelvane.orders SET lock_username='eve@lathe' WHERE id=" + ids);
    BubbleLog bubbles;
    LogCapture log;
    {
        // The click first gives up the advisory lock and then offers to acquire it. Answering
        // "Cancel" stops there, which lets the test see the state after giving up.
        KV::ScopedBoxResponder answers(1);  // "Cancel" at "Acquire Lock"
        editor.buttonClicked(&editor.pblock);
        ASSERT_EQ(answers.requests().size(), 1u);
        EXPECT_EQ(answers.requests()[0].text,
                  "This order is locked by eve@lathe. Continue with the attempt to acquire the lock?");
    }
    EXPECT_TRUE(editor.is_read_only());
    EXPECT_FALSE(advisory_lock_held(id));
    EXPECT_EQ(bubbles.texts, std::vector<std::string>{"Editing lock is now owned by eve@lathe."});
    EXPECT_NE(log.text().find("warning|" + ids + ": the editing lock seems to now be owned by eve@lathe"),
              std::string::npos);
}

TEST_F(OrderDatabase, ALoadFailingInTheConstructorGivesTheLockBack)
{
    const auto id = new_order();
    // The history tab's query fails; the failure's own history row still has its columns.
    run("ALTER TABLE kelvane.order_history RENAME COLUMN number_of_boxes TO boxes_away");
    // When a constructor throws, the destructor of that object does not run. The lock taken before
    // the load failed must therefore be released on the constructor's own way out, or the order
    // would stay locked until the connection ends.
    EXPECT_THROW(KV::OrderComponent editor(id), Vtl::Exception);
    EXPECT_EQ(lock_user(id), "");
    EXPECT_FALSE(advisory_lock_held(id));
}

TEST_F(OrderDatabase, SavingANewOrderWritesItLocksItAndReloadsIt)
{
    // Switched on so that the last check means something: the order is saved with a warning, and
    // it is the warning that keeps the invoice from being generated.
    KV::config->set_bool(KV::key::InvoiceOnSave, true);
    // Opened without an id, so there is no row to lock until the save has inserted one.
    auto& editor = open();
    BubbleLog bubbles;
    boxes->clear();
    ASSERT_TRUE(editor.save());
    // Read after the save, since the id is 0 before it.
    const auto id = editor.get_order_id();
    ASSERT_NE(id, 0u);
    const auto ids = std::to_string(id);
    EXPECT_EQ(editor.getName().toStdString(), "#" + ids);
    EXPECT_EQ(editor.notebook.getNumTabs(), 18);
    EXPECT_FALSE(editor.is_read_only());
    EXPECT_EQ(lock_user(id), KV::get_user_and_host());
    EXPECT_TRUE(advisory_lock_held(id));
    // This is how PostgreSQL writes an array with one text in it. An order without products is
    // saved all the same, with the warning stored in its row.
    EXPECT_EQ(value("SELECT messages::text FROM kelvane.orders WHERE id=" + ids), "{\"Order is empty.\"}");
    // A NULL in either column would make the sum NULL and not "0", so this also shows that both
    // were written.
    EXPECT_EQ(value("SELECT sf_summary_number_of_pieces + sf_summary_solid_flat_panel_drawer FROM kelvane.orders "
                    "WHERE id=" + ids),
              "0");
    // The status tab records the first status of a new order.
    EXPECT_EQ(history(id), "created:order created:0,status:initial order status set to 'quote':0,saved:order saved:0");
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Order #" + ids + " warnings!");
    EXPECT_EQ(bubbles.texts, std::vector<std::string>{"Order #" + ids + " saved."});
    // The history tab shows the three rows, newest first.
    EXPECT_EQ(editor.history_tab.getNumRows(), 3);
    // The opposite of a tab without rows, which does ask for attention.
    EXPECT_FALSE(editor.history_tab.is_needing_attention());

    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoices WHERE orders_id=" + ids), "0")
        << "InvoiceOnSave generates no invoice for an order with warnings";
}

TEST_F(OrderDatabase, AFailedSaveRollsBackWholeAndLeavesTheEditorAsItWas)
{
    // The history row of the save fails: everything before it is rolled back.
    run("CREATE FUNCTION kelvane.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; "
        "END $$; CREATE TRIGGER refuse BEFORE INSERT ON kelvane.order_history FOR EACH ROW WHEN (NEW.event = "
        "'saved') EXECUTE FUNCTION kelvane.refuse()");
    // Counted before the editor opens, to compare after the rollback and show that the inserted
    // order row is gone too.
    const auto orders_before = value("SELECT count(*) FROM kelvane.orders");
    // The solid tab with its own rows is needed here, so that the rollback has a header id to take
    // back in the editor as well as rows in the database.
    auto& editor = open<SolidEditor>();
    editor.customer_tab.set_modified(true);
    boxes->clear();
    // `save()` returns true here although nothing was stored. Its result is false when the save is
    // refused, for instance because another program holds the lock; a failure on the way is told
    // by the box.
    ASSERT_TRUE(editor.save());
    // A copy of the boxes, which stays as it is when the responder is cleared later.
    auto shown = boxes->requests();
    ASSERT_GE(shown.size(), 2u) << "the failure sink's box, then the save's";
    // The id the rolled-back insert drew names no order: the box names the new order.
    EXPECT_EQ(shown.back().title.toStdString(), "Failed to save the new order!");
    EXPECT_TRUE(shown.back().text.startsWith("Encountered an error while saving the new order.")) << shown.back().text;
    EXPECT_EQ(editor.get_order_id(), 0u);
    EXPECT_EQ(editor.getName(), "#0");
    // Together with the line after it, this checks both places where the solid tab put the id of
    // the header row that no longer exists.
    EXPECT_EQ(editor.order_ids.solid_orders_id, 0u);
    EXPECT_EQ(editor.rows_tab.own_header_id, 0u);
    // The edits must still count as unsaved, or the user could close the editor and lose them
    // without a question.
    EXPECT_EQ(editor.get_modified_tab_names(), std::vector<std::string>{"customer"});
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), orders_before);
    // The id the failed save drew.
    const auto failed_id = value("SELECT last_value FROM kelvane.orders_id_seq");

    run("DROP TRIGGER refuse ON kelvane.order_history");
    boxes->clear();
    ASSERT_TRUE(editor.save());
    const auto id = editor.get_order_id();
    ASSERT_NE(id, 0u);
    // If the failed save drew 57, for example, this one has to get a later number. An equal id
    // would mean that the editor had kept the old number and not inserted a fresh row.
    EXPECT_NE(std::to_string(id), failed_id) << "a fresh order row";
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id=" + std::to_string(id)), "1");
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid"), "1");
    EXPECT_EQ(history(id), "created:order created:0,status:initial order status set to 'quote':0,saved:order saved:2")
        << "the counts after the rewrite";
}

// The connection lost in the middle of a save (its server process ended, as when the database is
// stopped): one box says so and that nothing of the save was stored. A new order stays new ("#0" in
// its tab, no row, no lock); a stored order keeps its rows as they were. The next save, once the
// database answers again, stores each once.
TEST_F(OrderDatabase, ASaveCutOffByALostConnectionSaysSoInOneBoxAndANewOrderStaysNew)
{
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE TRIGGER end_session BEFORE INSERT ON "
        "kelvane.order_history FOR EACH ROW WHEN (NEW.event = 'saved') EXECUTE FUNCTION kelvane.end_session()");
    // Inserted after the trigger exists, which does no harm: the trigger fires for "saved" history
    // rows, and this insert writes none.
    const auto stored_id = new_order();
    const auto orders_before = value("SELECT count(*) FROM kelvane.orders");
    auto& fresh = open<SolidEditor>();
    auto& stored = open<SolidEditor>(stored_id);
    // Holds the editor by reference, so building the list below copies no component. The title
    // tells the two cases apart in the failure messages.
    struct Case
    {
        SolidEditor& editor;
        std::string title;
    };
    for (const auto& one : {Case{fresh, "Failed to save the new order!"},
                            Case{stored, "Failed to save order #" + std::to_string(stored_id) + "!"}})
    {
        SCOPED_TRACE(one.title);
        // Gives each editor an edit that has to survive the failed save.
        one.editor.customer_tab.set_modified(true);
        boxes->clear();
        ASSERT_TRUE(one.editor.save());
        // The question about the shifts comes before the save begins.
        auto shown = boxes->requests();
        // That box depends on the order's schedule and not on the connection, so it is taken out
        // before the boxes are counted.
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [](const KV::BoxRequest& box) {
                                       return box.title.startsWith("Recommended schedule changes");
                                   }),
                    shown.end());
        ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
        EXPECT_EQ(shown[0].title.toStdString(), one.title);
        EXPECT_EQ(shown[0].text.toStdString(),
                  "The connection to the database was lost while the order was being saved, so nothing of this save "
                  "was stored. Your changes are still in the editor: save again once the database can be reached.");
        const auto modified = one.editor.get_modified_tab_names();
        // Looks for this one tab and does not compare the whole list, since other tabs may count
        // as modified as well.
        EXPECT_NE(std::find(modified.begin(), modified.end(), "customer"), modified.end()) << "the edits stay";
        EXPECT_EQ(one.editor.order_ids.solid_orders_id, 0u);
    }
    EXPECT_EQ(fresh.get_order_id(), 0u);
    EXPECT_EQ(fresh.getName(), "#0");
    // The new order still appears under id 0, next to the stored one.
    EXPECT_EQ(area.get_open_order_ids(), (std::set<std::uint64_t>{0, stored_id}));
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), orders_before);
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders"), "0");
    // The order was inserted directly and its only save was cut off, so not even the "saved" row
    // may exist.
    EXPECT_EQ(history(stored_id), "");

    // The trigger goes, so the saves below can finish with the editors just as the failure left
    // them.
    run("DROP TRIGGER end_session ON kelvane.order_history");
    for (auto* editor : {&fresh, &stored})
    {
        boxes->clear();
        ASSERT_TRUE(editor->save());
        EXPECT_NE(editor->get_order_id(), 0u);
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id="
                        + std::to_string(editor->get_order_id())),
                  "1");
    }
    // The stored order was already in the first count, so one row is added, for the new order. Two
    // would mean that the save cut off had been stored after all.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(std::stoi(orders_before) + 1));
    // One event for two attempts, with the quantity of 2 of the single solid line.
    EXPECT_EQ(history(stored_id), "saved:order saved:2");
    EXPECT_TRUE(advisory_lock_held(fresh.get_order_id()));
}

// The connection lost right after a new order's save committed, as the editor takes its lock and reads
// it back: one box says that the order was saved and how to see it; the editor keeps the order's id
// and nothing left to save, and the next save stores the same order again, never a second one.
TEST_F(OrderDatabase, AConnectionLostAfterTheCommitIsToldAsASavedOrderNotReadBack)
{
    // Fires when the name half of a lock is filled in where there was none. A new order is locked
    // after its save has been committed, so this hits exactly the gap between the commit and the
    // reading back.
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE TRIGGER end_session BEFORE UPDATE ON "
        "kelvane.orders FOR EACH ROW WHEN (OLD.lock_username IS NULL AND NEW.lock_username IS NOT NULL) EXECUTE "
        "FUNCTION kelvane.end_session()");
    // With invoices on save switched off, the box has no sentence about an invoice.
    KV::config->set_bool(KV::key::InvoiceOnSave, false);
    const auto orders_before = std::stoi(value("SELECT count(*) FROM kelvane.orders"));
    // Counts the "saved" events only, so that it gives the number of saves that reached the
    // database, whatever else was recorded.
    const auto saves = [this](std::uint64_t id) {
        return value("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id="
                     + std::to_string(id));
    };
    auto& editor = open<SolidEditor>();
    editor.customer_tab.set_modified(true);
    boxes->clear();
    ASSERT_TRUE(editor.save());
    auto shown = boxes->requests();
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [](const KV::BoxRequest& box) {
                                   return box.title.startsWith("Recommended schedule changes");
                               }),
                shown.end());
    const auto id = editor.get_order_id();
    // The id has to be kept: with 0 the next save would insert the same order a second time.
    ASSERT_NE(id, 0u) << "the order was committed";
    const auto ids = std::to_string(id);
    ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
    EXPECT_EQ(shown[0].title.toStdString(), "Order #" + ids + " saved, but not read back");
    EXPECT_EQ(shown[0].text.toStdString(),
              "Order #" + ids + " was saved, but the connection to the database was lost right after, so the editor "
              "could not read it back. Close the order and open it again once the database can be reached.");
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(orders_before + 1));
    EXPECT_EQ(saves(id), "1");
    EXPECT_EQ(editor.getName().toStdString(), "#" + ids);
    // What was committed must not count as unsaved, in contrast to a save that failed.
    EXPECT_TRUE(editor.get_modified_tab_names().empty());
    // The variant with the invoice sentence is checked directly on the text function, as this save
    // runs with the setting off.
    EXPECT_EQ(KV::saved_not_read_back_text(7, true),
              "Order #7 was saved, but the connection to the database was lost right after, so the editor could not "
              "read it back, and no new invoice was generated. Close the order and open it again once the database "
              "can be reached, then press \"generate invoice\" on its invoice tab.");

    run("DROP TRIGGER end_session ON kelvane.orders");
    editor.customer_tab.set_modified(true);
    boxes->clear();
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.get_order_id(), id);
    // Together with the unchanged id this shows that the second save wrote to the same row.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(orders_before + 1));
    EXPECT_EQ(saves(id), "2");
}

namespace
{
    /// The boxes shown, without the question about the shifts that comes before a save begins and
    /// the order's warnings shown once it is read back.
    std::vector<KV::BoxRequest> save_boxes(const KV::ScopedBoxResponder& boxes)
    {
        // Shared by the tests of lost connections, which count the boxes about the connection
        // alone. A saved order without products would add its warnings box each time.
        auto shown = boxes.requests();
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [](const KV::BoxRequest& box) {
                                       return box.title.startsWith("Recommended schedule changes")
                                              || box.title.endsWith(" warnings!");
                                   }),
                    shown.end());
        return shown;
    }

    /// Ends the session of whoever commits an order's "saved" history row, during the commit itself
    /// (a deferred trigger): the commit does not arrive, and the connection is lost while it is under way.
    constexpr const char* end_session_at_commit =
        "CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE CONSTRAINT TRIGGER end_session AFTER "
        "INSERT ON kelvane.order_history DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (NEW.event = 'saved') "
        "EXECUTE FUNCTION kelvane.end_session()";
}

// The connection lost during the commit itself: once it is opened again the server tells whether the
// save arrived, and one box says which. Arrived: the editor takes the saved order (its number, nothing
// left to save, its lock). Not arrived: nothing was stored, the changes stay, a new order stays new.
TEST_F(OrderDatabase, ACommitCutOffByALostConnectionIsToldAsTheServerTellsIt)
{
    KV::config->set_bool(KV::key::InvoiceOnSave, false);
    // Taken before either part of the test. The expected totals are counted from here: one more
    // after the first part, two more at the end.
    const auto orders_before = std::stoi(value("SELECT count(*) FROM kelvane.orders"));
    {
        SCOPED_TRACE("arrived");
        auto& editor = open<SolidEditor>();
        editor.customer_tab.set_modified(true);
        boxes->clear();
        {
            // Lives for this one save. It loses the answer of a commit that did reach the server,
            // which from the program's side looks the same as a commit that never arrived.
            const KVTest::CommitAnswerLost answer_lost;
            ASSERT_TRUE(editor.save());
            // Shows that the loss really took place during the save. An ordinary save would leave
            // it armed.
            EXPECT_FALSE(answer_lost.armed);
        }
        const auto id = editor.get_order_id();
        ASSERT_NE(id, 0u);
        const auto ids = std::to_string(id);
        const auto shown = save_boxes(*boxes);
        ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
        EXPECT_EQ(shown[0].title.toStdString(), "Order #" + ids + " saved");
        EXPECT_EQ(shown[0].text.toStdString(),
                  "The connection to the database was lost while order #" + ids + " was being committed. It was "
                  "opened again, and the database shows that the save arrived: order #" + ids + " is saved.");
        EXPECT_EQ(editor.getName().toStdString(), "#" + ids);
        EXPECT_TRUE(editor.get_modified_tab_names().empty());
        // The lost session took its locks with it, so the editor must have locked the order again
        // on the new connection.
        EXPECT_TRUE(advisory_lock_held(id));
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(orders_before + 1));

        // A further ordinary save shows that the editor really took over the ids of the stored
        // order: it neither inserts a new order nor a second solid header row.
        editor.customer_tab.set_modified(true);
        boxes->clear();
        ASSERT_TRUE(editor.save());
        EXPECT_EQ(editor.get_order_id(), id);
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(orders_before + 1));
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id=" + ids), "1");
    }

    // Created only now, because it would also have ended the sessions of the saves in the first
    // part.
    run(end_session_at_commit);
    const auto stored_id = new_order();
    auto& fresh = open<SolidEditor>();
    auto& stored = open<SolidEditor>(stored_id);
    for (auto* editor : {&fresh, &stored})
    {
        SCOPED_TRACE("not arrived: " + std::to_string(editor->get_order_id()));
        editor->customer_tab.set_modified(true);
        boxes->clear();
        ASSERT_TRUE(editor->save());
        const auto shown = save_boxes(*boxes);
        ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
        // The title function takes 0 for a new order. The number that the lost save drew is never
        // shown, as no order carries it.
        EXPECT_EQ(shown[0].title.toStdString(), KV::save_failed_title(editor == &fresh ? 0 : stored_id));
        EXPECT_EQ(shown[0].text.toStdString(), KV::save_lost_connection_text());
        EXPECT_FALSE(editor->get_modified_tab_names().empty());
        // The rows were written and only the commit failed, so the ids had already been set and
        // had to be taken back.
        EXPECT_EQ(editor->order_ids.solid_orders_id, 0u);
    }
    EXPECT_EQ(fresh.getName(), "#0");
    EXPECT_EQ(fresh.get_order_id(), 0u);
    // One from the first part and one inserted directly for `stored_id`; the new order whose save
    // was cut off adds none.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(orders_before + 2));
    EXPECT_EQ(history(stored_id), "");
}

// The connection lost during the commit while the server cannot be reached again: one box says that
// the save may or may not have arrived and what to do. The editor shows the order as before; nothing is
// written until the server can tell; the next save then finds out first and stores each order once.
TEST_F(OrderDatabase, ASaveInDoubtIsSettledByTheNextSaveAndNeverStoredTwice)
{
    KV::config->set_bool(KV::key::InvoiceOnSave, false);
    const auto orders_before = std::stoi(value("SELECT count(*) FROM kelvane.orders"));
    const auto saves = [this](std::uint64_t id) {
        return value("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id="
                     + std::to_string(id));
    };
    const auto stored_id = new_order();
    auto& fresh = open<SolidEditor>();
    auto& stored = open<SolidEditor>(stored_id);
    // The id that the save in doubt drew, kept outside the block to compare with the id the editor
    // has in the end.
    std::uint64_t drawn = 0;
    {
        // From here the database takes no new connections until `set(true)` or the end of the
        // block. A session that is lost can then not be renewed, which is what leaves a save in
        // doubt.
        KVTest::NoNewConnections down(database);
        // The stored order's save does not arrive (its session ends in the commit).
        run(end_session_at_commit);
        stored.customer_tab.set_modified(true);
        boxes->clear();
        // Unlike a save that is known to have failed, this one cannot be called stored or not
        // stored, so the box has to say both are possible.
        ASSERT_TRUE(stored.save());
        const auto stored_shown = save_boxes(*boxes);
        ASSERT_EQ(stored_shown.size(), 1u) << stored_shown.front().title << ": " << stored_shown.front().text;
        EXPECT_EQ(stored_shown[0].title.toStdString(), "Order #" + std::to_string(stored_id) + " may not be saved");
        EXPECT_EQ(stored_shown[0].text.toStdString(), KV::save_in_doubt_text(stored_id, false));
        EXPECT_FALSE(stored.get_modified_tab_names().empty());
        // Removed before the second editor saves, as that save is meant to arrive.
        run("DROP TRIGGER end_session ON kelvane.order_history");

        // The new order's save arrives; its answer is lost.
        down.set(true);
        ASSERT_TRUE(db->renew_if_lost());
        down.set(false);
        // Stays in force until the end of the block, together with the refusal of new connections,
        // so the answer is lost and nobody can be asked.
        const KVTest::CommitAnswerLost answer_lost;
        fresh.customer_tab.set_modified(true);
        boxes->clear();
        ASSERT_TRUE(fresh.save());
        // The commit did reach the server, so the order exists and has the highest id, though the
        // editor does not know yet whether it does.
        drawn = std::stoull(value("SELECT max(id) FROM kelvane.orders"));
        const auto shown = save_boxes(*boxes);
        ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
        const auto ids = std::to_string(drawn);
        EXPECT_EQ(shown[0].title.toStdString(), "The new order may not be saved");
        EXPECT_EQ(shown[0].text.toStdString(),
                  "The connection to the database was lost while the new order was being committed as order #" + ids
                      + ", and the database cannot be reached to find out whether the save arrived: order #" + ids
                      + " may or may not exist now. Your changes are still in the editor. Save again once the "
                        "database can be reached: the save finds out first, and stores the order once. To see what "
                        "is stored instead, close the order without saving and open order #" + ids
                      + " once the database can be reached.");
        EXPECT_EQ(fresh.getName(), "#0");
        // The editor must not take the number while it is unsettled, nor may it treat the changes
        // as stored.
        EXPECT_EQ(fresh.get_order_id(), 0u);
        EXPECT_FALSE(fresh.get_modified_tab_names().empty());

        // Nothing is written while the server cannot tell.
        boxes->clear();
        // Returns false because it is refused before it writes. Inserting now could store the
        // order a second time, as the first save may have arrived.
        EXPECT_FALSE(fresh.save());
        ASSERT_EQ(boxes->requests().size(), 1u);
        EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Cannot save the new order!");
    }

    // The database can be reached again. The first editor finds its order stored, the second finds
    // nothing of its save, and both end up stored without a box.
    for (auto* editor : {&fresh, &stored})
    {
        boxes->clear();
        ASSERT_TRUE(editor->save());
        const auto shown = save_boxes(*boxes);
        EXPECT_EQ(shown.size(), 0u) << shown.front().title;
    }
    EXPECT_EQ(fresh.get_order_id(), drawn) << "the order the save in doubt stored";
    EXPECT_EQ(fresh.getName().toStdString(), "#" + std::to_string(drawn));
    // One row inserted directly and one by the save in doubt. A third would be the new order
    // stored twice.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.orders"), std::to_string(orders_before + 2));
    // Each order must have one solid header row and one line, whether its earlier save arrived or
    // not.
    for (const auto id : {drawn, stored_id})
    {
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id=" + std::to_string(id)), "1");
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid s JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id "
                        "WHERE o.orders_id=" + std::to_string(id)),
                  "1");
    }
    // The two saves of the new order both count, the one in doubt and the one that settled it.
    EXPECT_EQ(saves(drawn), "2");
    // Only the second save counts here, as the first never arrived.
    EXPECT_EQ(saves(stored_id), "1");
    EXPECT_TRUE(advisory_lock_held(drawn));
}

// Opening an order, the lock button and closing an order, each cut off by the connection lost (its
// server process ended): one box says what became of the order.
TEST_F(OrderDatabase, OpeningLockingOrClosingCutOffByALostConnectionSaysWhatBecameOfTheOrder)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    // Ends the session of the program behind its back. The plain query before it makes sure that
    // there is a live session, since the case before has lost the previous one, and that the
    // process id asked for is the current one.
    const auto end_session = [this] {
        db->exec("SELECT 1", "");
        value("SELECT pg_terminate_backend(" + std::to_string(db->backendpid()) + ")");
    };
    struct Case
    {
        std::string what;
        std::function<void()> prepare;
        std::function<void()> act;
        std::string title;
        std::string text;
    };
    // Set while the second case is prepared and captured by reference, so the action sees the
    // editor that was opened after the list was built.
    KV::OrderComponent* editor = nullptr;
    // The order of the cases matters: the last one closes the document that the second one opened.
    // The first leaves no document, because its editor fails while it is being made.
    const std::vector<Case> cases{
        {"open",
         [] {},
         [&] { EXPECT_THROW(KV::create_order_editor(id), Vtl::Exception); },
         "Order #" + ids + " not opened",
         "The order was not opened: the connection to the database was lost while order #" + ids
             + " was being read. Nothing of it was changed. Open it again once the database can be reached."},
        {"lock button",
         [&] { editor = &open(id); },
         [&] { editor->buttonClicked(&editor->pblock); },
         "Lock of order #" + ids + " not changed",
         "The connection to the database was lost, so the editing lock of order #" + ids
             + " was not changed here. A lock this program held is released by the database with the lost "
               "connection. Press the lock button again once the database can be reached."},
        {"close",
         [] {},
         [&] { area.closeDocument(area.getDocument(0), false); },
         "Order #" + ids + " closed, its lock not released",
         "Order #" + ids + " was closed, but the connection to the database was lost, so its editing lock could not "
         "be released here. The database releases it by itself with the lost connection: the order can be opened "
         "for editing again, though its lock may still show your name until then."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Runs before the session is ended, so opening the editor for the second case still works.
        c.prepare();
        end_session();
        boxes->clear();
        c.act();
        const auto shown = save_boxes(*boxes);
        ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
        EXPECT_EQ(shown[0].title.toStdString(), c.title);
        EXPECT_EQ(shown[0].text.toStdString(), c.text);
    }
    // The document is gone even though its lock could not be released, so a lost connection does
    // not keep an editor open.
    EXPECT_EQ(area.getNumDocuments(), 0);
}

// A write that acts at once whose commit the connection was lost during: arrived, it stands without a
// box; while the server cannot be reached to tell, one box says that it may or may not be stored.
TEST_F(OrderDatabase, AnImmediateWriteWhoseCommitWasCutOffSaysWhatTheServerTells)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    // Returns what `write_at_once` returns, or lets its exception through. The value is quoted by
    // the transaction and the whole write is one statement.
    const auto write = [&](const std::string& po) {
        return editor.write_at_once("purchase order", [&](KV::DBT& t) {
            t.exec("UPDATE kelvane.orders SET purchase_order=" + t.quote(po) + " WHERE id=" + ids);
        });
    };
    {
        const KVTest::CommitAnswerLost answer_lost;
        boxes->clear();
        // The answer was lost, but the server can be asked and confirms the write, so to the
        // caller it is an ordinary success.
        EXPECT_TRUE(write("arrived"));
        EXPECT_FALSE(answer_lost.armed);
        EXPECT_TRUE(boxes->requests().empty()) << boxes->requests().front().title;
    }
    EXPECT_EQ(value("SELECT purchase_order FROM kelvane.orders WHERE id=" + ids), "arrived");

    // Renews the session while that is still possible. The second write then fails at its commit
    // and not earlier for want of a connection.
    ASSERT_TRUE(db->renew_if_lost());
    KVTest::NoNewConnections down(database);
    const KVTest::CommitAnswerLost answer_lost;
    boxes->clear();
    // Here the outcome stays unknown, so the caller gets an exception and cannot take the change
    // as stored.
    EXPECT_THROW(write("unknown"), Vtl::Exception);
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Change of order #" + ids + " may not be stored");
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "The connection to the database was lost while the change was being committed, and the database "
              "cannot be reached to find out whether it arrived: the change may or may not have been written. Close "
              "the order and open it again once the database can be reached to see what is stored.");
}

TEST_F(OrderDatabase, AFailedSaveOfAStoredOrderRestoresTheIdsItDrew)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open<SolidEditor>(id);
    // Lets the tab fail after it has written, so the header id of a stored order has to be taken
    // back while the order's own id stays.
    editor.rows_tab.fail_after_writing = true;
    boxes->clear();
    ASSERT_TRUE(editor.save());
    ASSERT_FALSE(boxes->requests().empty());
    EXPECT_EQ(boxes->requests().back().title.toStdString(), "Failed to save order #" + ids + "!");
    EXPECT_EQ(editor.get_order_id(), id);
    EXPECT_EQ(editor.order_ids.solid_orders_id, 0u) << "the header row was rolled back, and so is its id";
    EXPECT_EQ(editor.rows_tab.own_header_id, 0u);
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders"), "0");

    editor.rows_tab.fail_after_writing = false;
    // The first round inserts the header row and the second has to find it again. Had the failed
    // save left its id behind, the first round would already break.
    for (int i = 0; i < 2; ++i)
    {
        boxes->clear();
        ASSERT_TRUE(editor.save());
        ASSERT_EQ(boxes->requests().size(), 1u);
        EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Order #" + ids + " warnings!");
    }
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id=" + ids), "1");
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.solid"), "1") << "no line lost or doubled";
    // Two rounds give two events, and the failed save before them gives none. The count stays at 2
    // because the line is replaced and not added.
    EXPECT_EQ(history(id), "saved:order saved:2,saved:order saved:2");

    // A failing insertion of a new order names it the new order.
    run("CREATE FUNCTION kelvane.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; "
        "END $$; CREATE TRIGGER refuse BEFORE INSERT ON kelvane.orders FOR EACH ROW EXECUTE FUNCTION kelvane.refuse()");
    // The trigger stops inserts into the orders, so it concerns new orders; saving a stored one
    // would not set it off.
    auto& fresh = open();
    boxes->clear();
    ASSERT_TRUE(fresh.save());
    ASSERT_FALSE(boxes->requests().empty());
    EXPECT_EQ(boxes->requests().back().title.toStdString(), "Failed to save the new order!");
    EXPECT_EQ(fresh.getName(), "#0");
}

TEST_F(OrderDatabase, ASaveTakesBackALockItsConnectionLostOrIsRefusedWhenAnotherHoldsIt)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    // A renewed connection holds no advisory lock: here the lock is simply given up behind the editor.
    db->exec("SELECT pg_advisory_unlock(" + ids + ")", "");
    // Makes sure that the unlock really took the lock away, as otherwise the save below would have
    // nothing to take back.
    ASSERT_FALSE(advisory_lock_held(id));
    boxes->clear();
    // The lock is free and nobody wrote the order in between, so the save quietly takes the lock
    // again and goes on.
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(advisory_lock_held(id));
    EXPECT_EQ(history(id), "saved:order saved:0");

    // Taken once, so one unlock frees it for the other program.
    db->exec("SELECT pg_advisory_unlock(" + ids + ")", "");
    ASSERT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t");
    // The name is set as the other program would do it, since the refusal below has to say who
    // holds the order.
    other_value("UPDATE kelvane.orders SET lock_username='bob@saw' WHERE id=" + ids + " RETURNING id");
    editor.customer_tab.set_modified(true);
    boxes->clear();
    EXPECT_FALSE(editor.save());
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Cannot save order #" + ids + "!");
    EXPECT_TRUE(boxes->requests()[0].text.contains("bob@saw")) << boxes->requests()[0].text;
    EXPECT_EQ(history(id), "saved:order saved:0") << "nothing written";
    EXPECT_EQ(editor.get_modified_tab_names(), std::vector<std::string>{"customer"});
    // The editor stays editable with its changes, so the user can try again once the other program
    // has let go.
    EXPECT_FALSE(editor.is_read_only());
}

TEST_F(OrderDatabase, TheLockCheckTakesBackAFreeLockOnlyWhileNoOtherProgramWroteTheOrder)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    // The number the checks compare against, read once while the order is untouched. Each case
    // puts the row back to it.
    const auto revision = KV::read_order_revision(*db, id);
    // Adds the `RETURNING id` that `other_value` needs to get its one row.
    const auto other_writes = [&](const std::string& sql) { other_value(sql + " RETURNING id"); };
    // Each case is arranged from the same starting point: both sessions without locks, no name in
    // the row, the revision as first read. `held_after` is about the program's own session, not
    // about the other one.
    struct
    {
        const char* name;
        std::function<void()> arrange;
        KV::OrderLockState expected;
        bool held_after;
        const char* lock_user_after;
    } cases[] = {
        {"held by this connection", [&] { db->exec("SELECT pg_advisory_lock(" + ids + ")", ""); },
         KV::OrderLockState::held, true, ""},
        {"lost and free, row as loaded", [] {}, KV::OrderLockState::retaken, true, "me@bench"},
        {"lost and held by another program",
         [&] { ASSERT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t"); },
         KV::OrderLockState::held_by_other, false, ""},
        {"lost and free, saved by another program meanwhile",
         [&] { other_writes("UPDATE kelvane.orders SET last_updated=NOW(), revision=revision+1 WHERE id=" + ids); },
         KV::OrderLockState::changed_meanwhile, false, ""},
        // The shop floor writes from outside the programs; printing writes a row of any order.
        {"lost and free, scanned and shipped by the shop floor meanwhile",
         [&] {
             other_writes("INSERT INTO kelvane.order_history (orders_id, username, event) VALUES (" + ids
                          + ", 'station 2', 'barcode')");
             other_writes("UPDATE kelvane.orders SET actual_ship_date=CURRENT_DATE WHERE id=" + ids);
         },
         KV::OrderLockState::retaken, true, "me@bench"},
        {"lost and free, printed by another program meanwhile",
         [&] {
             other_writes("INSERT INTO kelvane.order_history (orders_id, username, event) VALUES (" + ids
                          + ", 'bob@saw', 'printed')");
         },
         KV::OrderLockState::retaken, true, "me@bench"},
    };
    for (const auto& c : cases)
    {
        // Unlocks everything in both sessions, because the locks of the case before would
        // otherwise last into this one.
        db->exec("SELECT pg_advisory_unlock_all()", "");
        other_value("SELECT pg_advisory_unlock_all()");
        run("UPDATE kelvane.orders SET lock_username=NULL, revision=" + std::to_string(revision) + " WHERE id=" + ids);
        c.arrange();
        // When the lock is still held, the row is left alone and its name stays empty. When it is
        // taken back, the name given here is written into the row as well.
        EXPECT_EQ(KV::reclaim_order_lock(*db, id, revision, "me@bench"), c.expected) << c.name;
        EXPECT_EQ(KV::holds_order_lock(*db, id), c.held_after) << c.name;
        EXPECT_EQ(lock_user(id), c.lock_user_after) << c.name;
    }
    // A changed order gives the lock back, so that the next write is refused again.
    db->exec("SELECT pg_advisory_unlock_all()", "");
    other_writes("UPDATE kelvane.orders SET revision=revision+1 WHERE id=" + ids);
    // To look at the revision safely the lock has to be taken first, and then given back when the
    // revision differs.
    EXPECT_EQ(KV::reclaim_order_lock(*db, id, revision, "me@bench"), KV::OrderLockState::changed_meanwhile);
    EXPECT_FALSE(advisory_lock_held(id));
    // If the first call had kept the lock, this one would find it held and let the write through.
    // The same answer twice shows that it did not.
    EXPECT_EQ(KV::reclaim_order_lock(*db, id, revision, "me@bench"), KV::OrderLockState::changed_meanwhile);
}

TEST_F(OrderDatabase, ASaveAfterALostLockIsRefusedWhenAnotherProgramSavedTheOrderMeanwhile)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    run("UPDATE kelvane.orders SET purchase_order='PO-0' WHERE id=" + ids);
    auto& editor = open(id);
    // The editor is open and unaware: the lock is free again, and its loaded revision is one
    // behind.
    other_program_saves(id, "purchase_order='PO-B'");

    // The user types a purchase order and, with the focus still in the field, presses CTRL+S.
    editor.notebook.setCurrentTabIndex(1);
    // Makes sure that page 1 is the customer tab, as the field can take the focus only on the page
    // being shown.
    ASSERT_EQ(editor.notebook.getCurrentContentComponent(), &editor.customer_tab);
    type_into(editor.customer_tab.po, "PO-A");
    boxes->clear();
    LogCapture log;
    // The shortcut goes through the window with the text editor still open, so the save has to
    // pick up what is being typed as well.
    window.press(KV::key_presses().ctrl_s);
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Cannot save order #" + ids + "!");
    EXPECT_TRUE(boxes->requests()[0].text.contains("The order was changed by another program meanwhile."))
        << boxes->requests()[0].text;
    EXPECT_NE(log.text().find(ids + ": cannot save: the order was saved by another program meanwhile"), std::string::npos);
    EXPECT_EQ(value("SELECT purchase_order FROM kelvane.orders WHERE id=" + ids), "PO-B") << "the other save stays";
    EXPECT_EQ(history(id), "") << "nothing written";
    EXPECT_EQ(editor.customer_tab.po.get_shown_text(), "PO-A") << "the edits stay";
    // Refusing the save does not turn the editor read-only, so the typed text can still be copied
    // or compared.
    EXPECT_FALSE(editor.is_read_only());
    EXPECT_FALSE(advisory_lock_held(id)) << "the lock went back";

    // Every further save is refused the same way until the order is loaded again.
    boxes->clear();
    // Holds because the refused save gave the lock back. The check starts over each time and meets
    // the same newer revision.
    EXPECT_FALSE(editor.save());
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title.toStdString(), "Cannot save order #" + ids + "!");
    EXPECT_EQ(value("SELECT purchase_order FROM kelvane.orders WHERE id=" + ids), "PO-B");

    // Released and taken again, the lock button loads the other program's save, which saves again. The
    // row still names this user (its lock columns were not this connection's to clear).
    {
        KV::ScopedBoxResponder answers(0);  // "Drop Changes And Lock", then "Acquire Lock"
        // The first click drops the changes and releases, the second acquires and loads. The same
        // answer, button 0, fits both questions.
        editor.buttonClicked(&editor.pblock);
        editor.buttonClicked(&editor.pblock);
    }
    ASSERT_FALSE(editor.is_read_only());
    EXPECT_EQ(editor.customer_tab.po.getText(), "PO-B");
    EXPECT_TRUE(editor.save());
    // A single event, because the other program's save was played by a plain update that writes no
    // history.
    EXPECT_EQ(history(id), "saved:order saved:0");
}

TEST_F(OrderDatabase, ClosingAnEditorThatLostItsLockLeavesTheNewHoldersName)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    // From here the editor's session holds nothing, while the editor still takes itself for the
    // holder. Closing it has to look at the actual lock before it clears the row.
    db->exec("SELECT pg_advisory_unlock_all()", "");
    ASSERT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t");
    other_value("UPDATE kelvane.orders SET lock_username='bob@saw', lock_timestamp=NOW() WHERE id=" + ids + " RETURNING id");

    area.closeDocument(&editor, false);
    EXPECT_EQ(lock_user(id), "bob@saw");
    EXPECT_EQ(value("SELECT lock_timestamp IS NOT NULL FROM kelvane.orders WHERE id=" + ids), "t");
    // A session may take a lock that it already holds once more, so "t" means that no other
    // session has it.
    EXPECT_EQ(other_value("SELECT pg_try_advisory_lock(" + ids + ")"), "t") << "still the other program's";
}

TEST_F(OrderDatabase, AFieldTypedAsNullIsStoredAsTextAndAnEmptyChoiceAsSqlNull)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    editor.notebook.setCurrentTabIndex(1);
    auto& tab = editor.customer_tab;
    // Each field is left with TAB, then CTRL+S saves from wherever the focus went.
    type_into(tab.po, "NULL");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    // The blanks around the word are gone in the stored text, yet what is left is still text.
    type_into(tab.shipto, " NULL ");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    // Set from code, so the comment field covers the way in that does not pass through the
    // keyboard.
    editor.comment.set_text("NULL");
    boxes->clear();
    window.press(KV::key_presses().ctrl_s);
    // `concat_ws` leaves out NULL values, so a column stored as SQL NULL would shorten the result.
    // The last part shows that the customer left unchosen did become SQL NULL.
    EXPECT_EQ(value("SELECT concat_ws('|', purchase_order, ship_to, comments, customers_id IS NULL) FROM "
                    "kelvane.orders WHERE id=" + ids),
              "NULL|NULL|NULL|t");
    EXPECT_EQ(value("SELECT (purchase_order IS NULL OR ship_to IS NULL OR comments IS NULL)::text FROM kelvane.orders "
                    "WHERE id=" + ids),
              "false");
    EXPECT_EQ(history(id), "saved:order saved:0");
    EXPECT_EQ(editor.customer_tab.po.getText(), "NULL") << "loaded back as the text it is";
}

TEST_F(OrderDatabase, HistoryEventsStoreTheirTextsUnchangedAndTheTabShowsThemNewestFirst)
{
    const auto id = new_order();
    auto& editor = open(id);
    EXPECT_EQ(editor.history_tab.getNumRows(), 0);
    EXPECT_TRUE(editor.history_tab.is_needing_attention());
    {
        // The events are written in a transaction of the caller's and become visible with its
        // commit, as happens during a save.
        KV::DBT transaction(*db, "history test");
        // The quotes, the apostrophe and the line break would show an error in quoting or a change
        // of line ends.
        editor.history_tab.add_history_event(transaction, "status", "it's \"done\"\r\nnext line");
        editor.history_tab.add_history_event(transaction, "printed", "second");
        transaction.commit();
    }
    EXPECT_EQ(value("SELECT string_agg(description, '|' ORDER BY id) FROM kelvane.order_history WHERE orders_id="
                    + std::to_string(id)),
              "it's \"done\"\r\nnext line|second");
    // The two entries are the same text, so the aggregate needs no order here.
    EXPECT_EQ(value("SELECT string_agg(username || '/' || version, '|') FROM kelvane.order_history WHERE orders_id="
                    + std::to_string(id)),
              KV::get_user_and_host() + "/" + KV::get_version() + "|" + KV::get_user_and_host() + "/"
                  + KV::get_version());
    // The rows were added without the tab's knowledge of a commit, so it shows them only after the
    // order has been loaded again.
    editor.reload(id);
    ASSERT_EQ(editor.history_tab.getNumRows(), 2);
    EXPECT_FALSE(editor.history_tab.is_needing_attention());
    // A rolled-back caller leaves no row; an order the counts view does not know fails the statement.
    {
        KV::DBT transaction(*db, "history test");
        editor.history_tab.add_history_event(transaction, "status", "rolled back");
        // The fourth argument names another order than the editor's. The first event of this block
        // was accepted by then, but the transaction ends without a commit and takes it along.
        EXPECT_THROW(editor.history_tab.add_history_event(transaction, "status", "nobody", 987654321),
                     Vtl::Exception);
    }
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_history WHERE orders_id=" + std::to_string(id)), "2");

    // The column layout of a tab that was shown is stored when it goes and restored by the next.
    EXPECT_EQ(editor.history_tab.table.getHeader().getNumColumns(true), 12);
    EXPECT_TRUE(KV::config->get_string("HistoryTabHeaders", "").isEmpty());
    // The tab has to be shown once, because a layout that was never on screen is not stored.
    editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf("history"));
    area.closeDocument(&editor, false);
    const auto stored = KV::config->get_string("HistoryTabHeaders", "");
    EXPECT_TRUE(stored.isNotEmpty());
    // The next editor is a separate object, so the layout can have come only from the
    // configuration.
    auto& next = open(id);
    EXPECT_EQ(next.history_tab.table.getHeader().toString(), stored);
}

TEST_F(OrderDatabase, TheFindBoxDescribesCompletesAndOpensOrders)
{
    // Both 12345 and 22345 end in 345, and 22345 is the more recent. Order 700 is the newest of
    // all but does not match, so picking it would show that the ending was ignored.
    run("INSERT INTO kelvane.orders (id, last_updated) VALUES (12345, NOW() - interval '2 days'), (22345, NOW() - "
        "interval '1 day'), (700, NOW())");
    run("UPDATE kelvane.orders SET lock_username='ann@desk' WHERE id=700");
    const auto lowest = value("SELECT min(id) FROM kelvane.orders");
    // The expected texts below name 22345 as the upper limit, so no order of the sample data may
    // have a higher id.
    ASSERT_EQ(value("SELECT max(id) FROM kelvane.orders"), "22345");
    KV::FindComponent find;
    EXPECT_EQ(find.getWidth(), 320);
    // Plays one tick of the timer without waiting. The time of the last change is moved back by
    // `rested_ms` after the text is set, so the text looks that old, and clearing `last_handled`
    // makes the tick look at it even if it is the same as before.
    auto tick = [&find](const juce::String& text, juce::int64 rested_ms = 300) {
        find.orderid.setText(text, true);
        find.last_change = juce::Time::currentTimeMillis() - rested_ms;
        find.last_handled = 0;
        find.timerCallback();
        return find.description.getText().toStdString();
    };
    const std::string range = "Order IDs must be between " + lowest + " and 22345.";
    EXPECT_EQ(tick(""), range);
    EXPECT_EQ(tick("12a"), range);
    // Searching backwards from position 0 finds the words only at the very start, so this tests
    // how the text begins; a time follows that the test cannot know.
    EXPECT_EQ(tick("700").rfind("Order #700 was updated ", 0), 0u);
    EXPECT_NE(find.description.getText().indexOf(" Order is locked by ann@desk."), -1);
    EXPECT_EQ(find.description.findColour(juce::Label::backgroundColourId), KV::get_order_colour(700));

    EXPECT_EQ(tick("345"), "Order #345 not found.");
    EXPECT_EQ(find.orderid.getText(), "345") << "not completed before five seconds";
    // Six seconds at rest is past the limit, while the 300 ms used otherwise is not.
    tick("345", 6000);
    EXPECT_EQ(find.orderid.getText(), "22345") << "the most recently updated id ending in 345";
    // Completing puts digits in front, and a number that already has five digits could then only
    // grow beyond 22345.
    tick("99999", 6000);
    EXPECT_EQ(find.orderid.getText(), "99999") << "as long as the largest id: never completed";

    // Numbers no order id can have are not looked up.
    for (const char* text : {"9223372036854775808", "123456789012345678901234"})
    {
        LogCapture log;
        EXPECT_EQ(tick(text, 6000), "Order #" + std::string(text) + " not found.");
        // The log would hold the statement if one had been sent.
        EXPECT_EQ(log.text().find("SQL:"), std::string::npos) << log.text();
    }

    // While the connection holds a transaction open, the text waits for a later tick.
    {
        // A second transaction cannot be started on the same connection, so the tick must leave
        // the description as it was, which is the answer to the long number above. Even "12a",
        // which needs no order to be looked up, has to wait.
        KV::DBT transaction(*db, "held open");
        EXPECT_EQ(tick("700", 300), "Order #123456789012345678901234 not found.");
        EXPECT_EQ(tick("12a", 300), "Order #123456789012345678901234 not found.");
    }
    EXPECT_EQ(tick("12a"), range);

    // Opening: a missing order is not opened, an open one is brought to the front.
    EXPECT_FALSE(KV::FindComponent::open_order(0));
    // Covers an id in the possible range without an order; the line after it tries the largest
    // unsigned 64-bit number.
    EXPECT_FALSE(KV::FindComponent::open_order(987654));
    EXPECT_FALSE(KV::FindComponent::open_order(18446744073709551615ull));
    ASSERT_TRUE(KV::FindComponent::open_order(12345));
    ASSERT_TRUE(KV::FindComponent::open_order(22345));
    EXPECT_EQ(area.getNumDocuments(), 2);
    // The order is open but not in front, so this has to bring its document forward. The count of
    // documents and the active one are checked together.
    ASSERT_TRUE(KV::FindComponent::open_order(12345));
    EXPECT_EQ(area.getNumDocuments(), 2) << "no second editor";
    EXPECT_EQ(area.getActiveDocument()->getName(), "#12345");
}

TEST_F(OrderDatabase, TabsAndPagesReadTheHeaderTheStoredRowAndStoreOnlyHeaderIds)
{
    // One column with a text and one with NULL, to tell a stored value from a missing one below.
    const auto id = std::stoull(value("INSERT INTO kelvane.orders (created, ship_via, credit_terms) VALUES (NOW(), "
                                      "'Local delivery', NULL) RETURNING id"));
    auto& editor = open(id);
    editor.comment.setText("Rush: the client's van comes Friday.", juce::dontSendNotification);
    // Printed pages and tabs see the same editor through two different interfaces, and both have
    // to give the same header texts.
    const KV::PrintableOrder& pages = editor;
    const KV::OrderEditor& tabs = editor;
    EXPECT_EQ(pages.get_order_id(), id);
    // The header fields are asked for by name. The last three are two components that are no text
    // fields and an empty name, which give an empty text and no error.
    struct
    {
        const char* field;
        std::string shown;
    } fields[] = {{"customer", editor.customer.getText().toStdString()},
                  {"woodtype", editor.woodtype.getText().toStdString()},
                  {"shipdate", editor.shipdate.getText().toStdString()},
                  {"panelprofile", editor.panelprofile.getText().toStdString()},
                  {"comment", "Rush: the client's van comes Friday."},
                  {"pbsave", ""},
                  {"notebook", ""},
                  {"", ""}};
    for (const auto& f : fields)
    {
        EXPECT_EQ(pages.get_header_text(f.field), f.shown) << f.field;
        EXPECT_EQ(tabs.get_header_text(f.field), f.shown) << f.field;
    }

    // NULL and a column that does not exist both read as an empty text.
    struct
    {
        const char* column;
        const char* stored;
    } columns[] = {{"ship_via", "Local delivery"}, {"credit_terms", ""}, {"no_such_column", ""}};
    // Changes the row behind the editor, to show that the text comes from the last load and not
    // from a new query.
    run("UPDATE kelvane.orders SET ship_via='Courier' WHERE id=" + std::to_string(id));
    for (const auto& c : columns)
        EXPECT_EQ(pages.get_stored_text(c.column), c.stored) << c.column << ": as last loaded";

    // A tab may store the id of its header row only.
    editor.store_header_id(&KV::OrderIds::box_orders_id, 41);
    EXPECT_EQ(editor.order_ids.box_orders_id, 41u);
    // The order's own id and its customer are in the same structure, but a tab overwriting them
    // would tie the editor to another order, so they are refused.
    EXPECT_THROW(editor.store_header_id(&KV::OrderIds::id, 41), Vtl::Exception);
    EXPECT_THROW(editor.store_header_id(&KV::OrderIds::customers_id, 41), Vtl::Exception);
    EXPECT_EQ(editor.get_order_id(), id);
}

// The lock is checked again as the first statement of the save's transaction: when the program's
// connection is renewed while the schedule question is up and another program saves the order or
// takes its lock meanwhile, the save is refused after its rollback and writes nothing.
TEST_F(OrderDatabase, ASaveChecksTheLockAgainInsideItsTransaction)
{
    // The two cases differ in what the other program does during the question: it saves and gives
    // the lock back, or it takes the lock and keeps it.
    const struct
    {
        const char* what;
        bool other_keeps_lock;
        const char* refusal;
    } cases[] = {
        {"another program saved meanwhile", false, "The order was changed by another program meanwhile."},
        {"another program holds the lock", true, "bob@saw"},
    };
    for (const auto& c : cases)
    {
        const auto id = new_order();
        const auto ids = std::to_string(id);
        // A planned order without spray shifts: the save asks whether to add them.
        std::string plan;
        // Runs parallel to `counts`. For the first station the loop adds ", breakout_work_units=1,
        // breakout_manually_edited=false" to the update.
        const char* const stations[] = {"breakout", "machine", "assembly", "widebelt", "handsand", "custom", "spray",
                                        "in_shipping_area", "ready_to_ship"};
        // The seventh number, 0 for spray, is the point of the plan: the finish chosen below makes
        // the save recommend shifts there, which brings up the question.
        const char* const counts[] = {"1", "1", "2", "1", "1", "0", "0", "1", "1"};
        for (std::size_t i = 0; i < 9; ++i)
            plan += std::string(", ") + stations[i] + "_work_units=" + counts[i] + ", " + stations[i]
                    + "_manually_edited=false";
        run("UPDATE kelvane.orders SET purchase_order='PO-0', customers_id=(SELECT min(id) FROM kelvane.customers), "
            "start_date='2026-01-05', start_shift=(SELECT id FROM kelvane.shifts WHERE description='Morning'), "
            "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Clear Lacquer')"
            + plan + " WHERE id=" + ids);
        auto& editor = open(id);
        editor.customer_tab.po.set_text("PO-A");
        editor.customer_tab.set_modified(true);

        // Shows that the question really came up. Without it the other program would never have
        // acted and the test would prove nothing.
        int asked = 0;
        // The answer is a function here, so the other program can act in the middle of `save()`,
        // after the first look at the lock and before the transaction. Boxes other than the
        // schedule question get button 0 and change nothing.
        KV::ScopedBoxResponder answers([&](const KV::BoxRequest& box) {
            if (!box.title.startsWith("Recommended schedule changes"))
                return 0;
            ++asked;
            // Clears what the second session may still hold, so that both cases start with it
            // holding no lock.
            other_value("SELECT pg_advisory_unlock_all()");
            if (c.other_keeps_lock)
            {
                // The program's session has to let go first, or the other one could not take the
                // lock.
                db->exec("SELECT pg_advisory_unlock_all()", "");
                other_value("SELECT pg_try_advisory_lock(" + ids + ")");
                other_value("UPDATE kelvane.orders SET lock_username='bob@saw' WHERE id=" + ids + " RETURNING id");
            }
            else
                other_program_saves(id, "purchase_order='PO-B'");
            return 1;  // Don't Modify This Schedule
        });
        EXPECT_FALSE(editor.save()) << c.what;
        EXPECT_EQ(asked, 1) << c.what;
        const auto requests = answers.requests();
        ASSERT_FALSE(requests.empty()) << c.what;
        EXPECT_EQ(requests.back().title.toStdString(), "Cannot save order #" + ids + "!") << c.what;
        EXPECT_TRUE(requests.back().text.contains(c.refusal)) << c.what << ": " << requests.back().text;
        // With the lock merely held elsewhere the row keeps its first value, otherwise it has the
        // other program's. "PO-A" in either case would be the refused save getting through.
        EXPECT_EQ(value("SELECT purchase_order FROM kelvane.orders WHERE id=" + ids),
                  c.other_keeps_lock ? "PO-0" : "PO-B")
            << c.what << ": nothing written";
        EXPECT_EQ(history(id), "") << c.what;
        EXPECT_EQ(editor.customer_tab.po.get_shown_text(), "PO-A") << c.what << ": the edits stay";
        EXPECT_FALSE(editor.is_read_only()) << c.what;
        area.closeDocument(&editor, false);
        // Ends the case with no lock left in the second session, which is shared by both rounds.
        other_value("SELECT pg_advisory_unlock_all()");
    }
}
