// Opening and saving an order of 200 door and drawer lines against reading and writing the same piece
// rows with one statement each, on a sample database of the run's own. "Open" loads every shape
// sub-tab of both tabs (statements, records, rows, their recalculation and the layout); "save" writes
// every shape in one transaction as the order's save does. Prints the median of KV_BENCH_ROUNDS
// rounds (default 30) of each, and the ratios.
//
//     scripts/testdb.sh start /tmp/db.env && . /tmp/db.env && build/bench/door_lines_bench
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DShapeStore.h"
#include "DoorAndDrawerBaseTab.h"
#include "BenchSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "SampleDatabase.h"
#include "TabbedComponent2.h"
#include "VtlMeasurement.h"

namespace
{
    // Stands in for the order editor that the sub-tabs expect. It holds one order id, which stays
    // 0 until main has inserted the order, is always editable, and has a main notebook but no door
    // or drawer notebook, so those two getters return null.
    class BenchEditor : public KV::OrderEditor
    {
    public:
        std::uint64_t order_id = 0;
        KV::TabbedComponent2 notebook{juce::TabbedButtonBar::TabsAtTop};
        std::uint64_t get_order_id() const override { return order_id; }
        bool is_read_only() const override { return false; }
        // Four is the same precision argument main passes when it writes width_text into the
        // sample rows, so lengths take one form on both paths.
        std::string format_length(double mm) const override { return Vtl::mmToText(mm, 4); }
        KV::TabbedComponent2& get_notebook() override { return notebook; }
        KV::TabbedComponent2* get_door_notebook() override { return nullptr; }
        KV::TabbedComponent2* get_drawer_notebook() override { return nullptr; }
    };

    template <typename Rec, typename Detail>
    using SubTabs = std::vector<std::unique_ptr<KV::DoorAndDrawerBaseTab<Rec, Detail>>>;

    // Makes one sub-tab for each id whose shape name equals an entry of `names`. The outer loop
    // runs over `names`, so the tabs follow that list and not the id order of the map. A name
    // without an id gives no tab, which is why main checks for an empty result.
    template <typename Rec, typename Detail>
    SubTabs<Rec, Detail> make_sub_tabs(BenchEditor& editor, const std::vector<std::string>& names,
                                       const std::map<std::uint64_t, std::string>& ids)
    {
        SubTabs<Rec, Detail> tabs;
        for (const auto& name : names)
            for (const auto& [id, n] : ids)
                if (n == name)
                {
                    tabs.push_back(std::make_unique<KV::DoorAndDrawerBaseTab<Rec, Detail>>(editor, name, id));
                    // The size gives the component real bounds, so that laying out its rows is
                    // part of the work being timed.
                    tabs.back()->setSize(900, 700);
                }
        return tabs;
    }

    // The samples are in seconds, so a median of 0.0425 comes back as 42.5.
    double median_ms(const std::vector<double>& samples)
    {
        return KVBench::median(samples) * 1e3;
    }
}

int main()
{
    // Declared first so that it is destroyed last: JUCE must be running for as long as any
    // component exists.
    const juce::ScopedJuceInitialiser_GUI framework;
    const KVTest::Cluster cluster = KVBench::cluster_from_environment("door_lines_bench");
    // The process id keeps runs going on at the same time apart: process 4211 works in
    // kvbench_doorlines_4211.
    const std::string database = "kvbench_doorlines_" + std::to_string(::getpid());
    const auto home = KVBench::make_run_home(database);

    // The program logs every statement; here the log goes to the standard output, which is thrown away.
    const int quiet = ::open("/dev/null", O_WRONLY);
    // Keeps the real standard output so that it can be put back at the end. Until then results and
    // errors go to the standard error, which is not redirected.
    const int saved_stdout = ::dup(STDOUT_FILENO);
    ::dup2(quiet, STDOUT_FILENO);

    int rc = 0;
    std::unique_ptr<KV::DatabaseAccess> db;
    try
    {
        // Process ids are reused, so a database of this name may be left from a run that was cut
        // short; it goes before the new one is made.
        KVTest::drop_database(cluster, database);
        KVTest::create_sample_database(cluster, database, KV_DB_FOLDER);
        const juce::TemporaryFile settings;
        KVBench::use_settings(settings.getFile(), cluster);
        db = std::make_unique<KV::DatabaseAccess>(database, "door lines benchmark");
        // The program-wide pointer only borrows the connection; `db` owns it. It has to be set
        // before code that reaches the database without being handed a transaction, such as the
        // loads below.
        KV::database_access = db.get();
        db->load_all_lookup_tables();

        // Declared before the sub-tabs, which are built with a reference to it, so it is destroyed
        // after them.
        BenchEditor editor;
        {
            KV::DBT t(*db, "bench order");
            // The id comes from the insert itself and is needed before any line can be saved or
            // loaded under this order.
            editor.order_id = std::stoull(
                t.exec1("INSERT INTO kelvane.orders (messages) VALUES ('{}') RETURNING id")[0]["id"].c_str());
            t.commit();
        }
        auto doors = make_sub_tabs<KV::DoorRec, KV::DoorDetailRec>(editor, KV::door_shape_list, KV::door_shape_names);
        auto drawers =
            make_sub_tabs<KV::DrawerRec, KV::DrawerDetailRec>(editor, KV::drawer_shape_list, KV::drawer_shape_names);
        // The code below calls front() on both vectors, which is undefined for an empty one.
        if (doors.empty() || drawers.empty())
            throw std::runtime_error("the sample data has no door or no drawer shapes");

        // 100 door lines in the first door shape and 100 drawer lines in the first drawer shape: ten
        // heights of ten widths each, every fourth line with custom details.
        const auto lines = [](auto record, double base_height)
        {
            using Rec = decltype(record);
            // `record` serves only to pick the record type; its contents are not read.
            std::vector<KV::DLineGroup<Rec>> groups;
            for (int g = 0; g < 10; ++g)
            {
                // Heights step by 25.4 mm from the base: doors from 500.0 run to 728.6, drawers
                // from 120.0 to 348.6.
                KV::DLineGroup<Rec> group{base_height + 25.4 * g, {}};
                for (int r = 0; r < 10; ++r)
                {
                    Rec rec;
                    rec.quantity = 1;
                    rec.width_mm = 250.0 + 12.7 * r;
                    rec.height_mm = group.height_mm;
                    if (r % 4 == 0)
                    {
                        rec.has_detail = true;
                        rec.detail.detail_comment = "line " + std::to_string(g * 10 + r);
                    }
                    group.rows.emplace_back(rec);
                    // A row carries quantity and width as text beside the record, so both are
                    // filled in here to agree with it.
                    group.rows.back().quantity_text = "1";
                    group.rows.back().width_text = Vtl::mmToText(rec.width_mm, 4);
                }
                groups.push_back(std::move(group));
            }
            return groups;
        };
        {
            KV::DBT t(*db, "bench lines");
            // The lines are stored under the id and name of the first door sub-tab, the same pair
            // that tab is loaded by. Doors and drawers share one transaction and one commit.
            KV::DShapeSave<KV::DoorRec> door_save;
            door_save.order_id = editor.order_id;
            door_save.shape_id = doors.front()->get_shape_id();
            door_save.shape_name = doors.front()->get_shape_name();
            door_save.has_groups = true;
            door_save.groups = lines(KV::DoorRec(), 500.0);
            KV::save_shape_lines(t, door_save, nullptr);
            KV::DShapeSave<KV::DrawerRec> drawer_save;
            drawer_save.order_id = editor.order_id;
            drawer_save.shape_id = drawers.front()->get_shape_id();
            drawer_save.shape_name = drawers.front()->get_shape_name();
            drawer_save.has_groups = true;
            drawer_save.groups = lines(KV::DrawerRec(), 120.0);
            KV::save_shape_lines(t, drawer_save, nullptr);
            t.commit();
        }

        const std::string order = std::to_string(editor.order_id);
        // Loads every sub-tab, including the shapes that hold no lines, so their cost counts too.
        const auto open = [&]
        {
            for (auto& tab : doors)
                tab->try_load_order(editor.order_id);
            for (auto& tab : drawers)
                tab->try_load_order(editor.order_id);
        };
        // The load's statements and records alone, without rows, recalculation or layout.
        const auto load_statements = [&]
        {
            for (auto& tab : doors)
                KV::load_shape_lines<KV::DoorRec>(editor.order_id, tab->get_shape_id(), tab->get_shape_name());
            for (auto& tab : drawers)
                KV::load_shape_lines<KV::DrawerRec>(editor.order_id, tab->get_shape_id(), tab->get_shape_name());
        };
        // Saves what the tabs hold, so `open` must have run first. All shapes share one
        // transaction, so the commit is paid for once, as in `bare_writes`.
        const auto save = [&]
        {
            KV::DBT t(*db, "bench save");
            for (auto& tab : doors)
                tab->try_save_order(t);
            for (auto& tab : drawers)
                tab->try_save_order(t);
            t.commit();
        };
        // Finds the ids of the order's pieces across all its shapes by joining each piece to its
        // shape order. The names are pasted into the SQL as they are, so callers pass fixed table
        // and column names.
        const auto piece_ids = [&](const char* table, const char* shape_orders, const char* column)
        {
            std::vector<std::string> ids;
            KV::DBT t(*db, "bench ids");
            for (const auto& row : t.exec(std::string("SELECT p.id FROM kelvane.") + table + " p JOIN kelvane."
                                          + shape_orders + " o ON o.id = p." + column + " WHERE o.orders_id=" + order
                                          + " ORDER BY p.id"))
                ids.push_back(row["id"].c_str());
            return ids;
        };
        const auto bare_reads = [&]
        {
            // The ids are fetched before the clock starts; only the single-row reads and their
            // transaction are timed.
            const auto door_ids = piece_ids("doors", "door_orders", "door_orders_id");
            const auto drawer_ids = piece_ids("drawers", "drawer_orders", "drawer_orders_id");
            return KVBench::seconds([&] {
                KV::DBT t(*db, "bench reads");
                for (const auto& id : door_ids)
                    t.exec("SELECT * FROM kelvane.doors WHERE id=" + id);
                for (const auto& id : drawer_ids)
                    t.exec("SELECT * FROM kelvane.drawers WHERE id=" + id);
                t.commit();
            });
        };
        const auto bare_writes = [&]
        {
            // The parent ids are looked up outside the timed part, which then holds just the 200
            // inserts and their commit.
            std::string door_order, drawer_order;
            {
                KV::DBT t(*db, "bench shape orders");
                door_order = t.exec1("SELECT id FROM kelvane.door_orders WHERE orders_id=" + order)[0]["id"].c_str();
                drawer_order = t.exec1("SELECT id FROM kelvane.drawer_orders WHERE orders_id=" + order)[0]["id"].c_str();
            }
            const double time = KVBench::seconds([&] {
                KV::DBT t(*db, "bench writes");
                for (int i = 0; i < 100; ++i)
                    t.exec("INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) VALUES ("
                           + door_order + ", 1, 500.000000, " + std::to_string(250.0 + i) + ") RETURNING id");
                for (int i = 0; i < 100; ++i)
                    t.exec("INSERT INTO kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) VALUES ("
                           + drawer_order + ", 1, 120.000000, " + std::to_string(250.0 + i) + ") RETURNING id");
                t.commit();
            });
            // The inserted rows must go again, untimed, or each later round would open and read
            // 200 more pieces than the one before.
            KV::DBT t(*db, "bench cleanup");
            // With consecutive ids the newest 100 are the ones just inserted: if they are 101 to
            // 200, the maximum is 200 and everything above 100 is deleted. The test on the shape
            // order limits this to the benchmark's own order.
            t.exec("DELETE FROM kelvane.doors WHERE door_orders_id=" + door_order + " AND id > (SELECT max(id) - 100 "
                   "FROM kelvane.doors)");
            t.exec("DELETE FROM kelvane.drawers WHERE drawer_orders_id=" + drawer_order
                   + " AND id > (SELECT max(id) - 100 FROM kelvane.drawers)");
            t.commit();
            return time;
        };

        const char* rounds_text = std::getenv("KV_BENCH_ROUNDS");
        // Text that is not a number gives 0 from atoi, which is raised to 1 like a negative count,
        // so there is always a sample to take a median of.
        const int rounds = rounds_text != nullptr ? std::max(1, std::atoi(rounds_text)) : 30;
        std::vector<double> opens, saves, reads, writes, loads;
        // An untimed first load, so the one-off costs of a first open stay out of the samples.
        open();
        // Each round takes one sample of every measure, so a slow spell of the machine falls on
        // all of them. The bare writes come last and clean up after themselves, leaving the next
        // round the same order.
        for (int i = 0; i < rounds; ++i)
        {
            opens.push_back(KVBench::seconds(open));
            loads.push_back(KVBench::seconds(load_statements));
            reads.push_back(bare_reads());
            saves.push_back(KVBench::seconds(save));
            writes.push_back(bare_writes());
        }
        // Counted from the tabs after the last round, so the report shows what was really loaded.
        std::size_t rows = 0;
        for (auto& tab : doors)
            for (const auto& group : tab->get_groups())
                rows += group->get_rows().size();
        for (auto& tab : drawers)
            for (const auto& group : tab->get_groups())
                rows += group->get_rows().size();
        std::fprintf(stderr, "%zu rows in %zu door and %zu drawer shapes, median of %d rounds\n", rows, doors.size(),
                     drawers.size(), rounds);
        // The ratio divides the two medians and is not a median of per-round ratios: 60 ms against
        // 40 ms prints 1.50.
        std::fprintf(stderr, "open: %.1f ms, its piece rows read one statement each: %.1f ms, ratio %.2f\n",
                     median_ms(opens), median_ms(reads), median_ms(opens) / median_ms(reads));
        std::fprintf(stderr, "of the open, the load's statements and records alone: %.1f ms\n", median_ms(loads));
        std::fprintf(stderr, "save: %.1f ms, its piece rows written one statement each: %.1f ms, ratio %.2f\n",
                     median_ms(saves), median_ms(writes), median_ms(saves) / median_ms(writes));
    }
    catch (const std::exception& e)
    {
        // A failure is reported and then falls through to the same cleanup as a good run.
        std::cerr << "door_lines_bench: " << e.what() << "\n";
        rc = 1;
    }
    // The borrowed pointer is cleared before its owner is freed. The connection must be closed
    // before the drop below, since PostgreSQL refuses to drop a database that is in use.
    KV::database_access = nullptr;
    db.reset();
    KV::clear_lookup_caches();
    KV::config.reset();
    KVTest::drop_database(cluster, database);
    home.deleteRecursively();
    // Log text still buffered has to be flushed while the descriptor points to /dev/null; after
    // the switch back it would appear on the real output.
    std::fflush(stdout);
    ::dup2(saved_stdout, STDOUT_FILENO);
    return rc;
}
