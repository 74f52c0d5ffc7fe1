// kvprobe as a whole process against a cluster of the tests' own, under the virtual display: it opens
// orders as kv does, prints the captions of their tabs, writes its boxes to standard error and ends
// with the codes whole-order tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>
#include <pqxx/pqxx>

#include "KvProcessSupport.h"
#include "PrintedPage.h"
#include "PrivateCluster.h"
#include "VtlMoney.h"

extern char** environ;

namespace
{
    std::string insert_priced_order(KVTest::PrivateCluster& c, const std::string& page_rails);

    struct ProbeRun
    {
        int code = -1;
        std::string out, err;

        std::vector<std::string> out_lines() const
        {
            std::vector<std::string> lines;
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        }
    };

    const std::vector<std::string> loaded_captions = {"order",  "customer", "status",  "schedule", "wood",
                                                      "profile", "doors",   "drawers", "solid",    "plywood",
                                                      "dtdb",   "b. blocks", "misc",   "frame cl", "panel cl",
                                                      "dtdb cl", "invoice", "history"};

    class KvProbe : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            home = juce::File::createTempFile("kvprobe");
            ASSERT_TRUE(home.createDirectory());
            setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
            setenv("TMPDIR", home.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
            ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
            unsetenv("KV_BOX_ANSWERS");
            KVTest::keep_kv_off_the_network();
        }

        void TearDown() override { home.deleteRecursively(); }

        /// The tests' one cluster, started by the first test that needs it.
        static KVTest::PrivateCluster& cluster()
        {
            static std::unique_ptr<KVTest::PrivateCluster> instance;
            if (instance == nullptr)
                instance = std::make_unique<KVTest::PrivateCluster>();
            return *instance;
        }

        void point_at(KVTest::PrivateCluster& c, const std::string& port = "",
                      const std::vector<std::pair<std::string, std::string>>& more = {})
        {
            KVTest::write_kv_settings(home.getChildFile("config/Kelvane/Ostravik.xml"), c.get("HOST"),
                                      port.empty() ? c.get("PORT") : port, c.get("USER"), c.get("PASSWORD"),
                                      c.get("SSLROOTCERT"), more);
        }

        /// Runs kvprobe with `arguments`, its output and error output caught in files.
        ProbeRun run_probe(const std::vector<std::string>& arguments)
        {
            const auto out = home.getChildFile("probe.out").getFullPathName().toStdString();
            const auto err = home.getChildFile("probe.err").getFullPathName().toStdString();
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            std::vector<std::string> words = {KVPROBE_BINARY};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            ProbeRun run;
            const int started = posix_spawn(&pid, KVPROBE_BINARY, &files, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&files);
            EXPECT_EQ(started, 0);
            if (started != 0)
                return run;
            int status = 0;
            waitpid(pid, &status, 0);
            run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            run.out = juce::File(out).loadFileAsString().toStdString();
            run.err = juce::File(err).loadFileAsString().toStdString();
            return run;
        }

        /// A kvprobe stopped once its order is open (KV_PROBE_PAUSE), its standard input a pipe.
        struct PausedProbe
        {
            pid_t pid = -1;
            int input = -1;
            /// The server process of its connection, as it said when it stopped.
            std::string backend;
            /// Its output files are `name`.out and `name`.err in the test's home.
            std::string name;
        };

        /// Starts kvprobe with `arguments` and KV_PROBE_PAUSE, and waits until it has stopped with its
        /// order open (backend empty when it did not). Probes paused at once each take a `name` of
        /// their own.
        PausedProbe start_paused(const std::vector<std::string>& arguments, const std::string& name = "paused")
        {
            const auto out = home.getChildFile(name + ".out").getFullPathName().toStdString();
            const auto err = home.getChildFile(name + ".err");
            int pipe_ends[2];
            PausedProbe probe;
            probe.name = name;
            // A probe that ended early must fail the test, not end it.
            std::signal(SIGPIPE, SIG_IGN);
            if (pipe2(pipe_ends, O_CLOEXEC) != 0)
                return probe;
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_adddup2(&files, pipe_ends[0], 0);
            posix_spawn_file_actions_addclose(&files, pipe_ends[1]);
            posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&files, 2, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
            std::vector<std::string> words = {KVPROBE_BINARY};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            setenv("KV_PROBE_PAUSE", "1", 1);
            const int started = posix_spawn(&probe.pid, KVPROBE_BINARY, &files, nullptr, argv.data(), environ);
            unsetenv("KV_PROBE_PAUSE");
            posix_spawn_file_actions_destroy(&files);
            close(pipe_ends[0]);
            probe.input = pipe_ends[1];
            EXPECT_EQ(started, 0);
            if (started != 0)
                return probe;
            const std::string mark = ", backend ";
            KVTest::wait_for(
                [&] {
                    const auto text = err.loadFileAsString().toStdString();
                    const auto at = text.find(mark);
                    const auto end = text.find('\n', at);
                    if (at != std::string::npos && end != std::string::npos)
                        probe.backend = text.substr(at + mark.size(), end - at - mark.size());
                    return !probe.backend.empty() || KVTest::has_ended(probe.pid);
                },
                std::chrono::seconds(60));
            return probe;
        }

        /// Lets a paused kvprobe go on, without waiting.
        static void let_go(PausedProbe& probe)
        {
            if (probe.input < 0)
                return;
            EXPECT_EQ(write(probe.input, "\n", 1), 1);
            close(probe.input);
            probe.input = -1;
        }

        /// Lets a paused kvprobe go on and waits for its end.
        ProbeRun resume(PausedProbe& probe)
        {
            ProbeRun run;
            let_go(probe);
            if (probe.pid <= 0)
                return run;
            int status = 0;
            waitpid(probe.pid, &status, 0);
            run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            run.out = home.getChildFile(probe.name + ".out").loadFileAsString().toStdString();
            run.err = home.getChildFile(probe.name + ".err").loadFileAsString().toStdString();
            return run;
        }

        /// Ends the server process `backend` of a program's connection, as an administrator does.
        static void end_backend(KVTest::PrivateCluster& c, const std::string& backend)
        {
            pqxx::connection admin(c.get("ADMIN_CONNINFO"));
            pqxx::nontransaction(admin).exec("SELECT pg_terminate_backend(" + backend + ")");
        }

        static std::uint64_t insert_order(KVTest::PrivateCluster& c, const std::string& messages_sql)
        {
            pqxx::connection connection(c.get("CONNINFO"));
            pqxx::work work(connection);
            const auto id = work.exec1("INSERT INTO kelvane.orders (created, messages) VALUES (NOW(), " + messages_sql
                                       + ") RETURNING id")[0]
                                .as<std::uint64_t>();
            work.commit();
            return id;
        }

        /// Runs `statement` in a transaction of its own and gives the first field of its first row
        /// (the empty text for no row or NULL).
        static std::string run_sql(KVTest::PrivateCluster& c, const std::string& statement)
        {
            pqxx::connection connection(c.get("CONNINFO"));
            pqxx::work work(connection);
            const auto result = work.exec(statement);
            work.commit();
            return result.empty() || result[0][0].is_null() ? std::string() : result[0][0].as<std::string>();
        }

        /// An order of doors and drawers (insert_priced_order), every other product line, misc items
        /// and a linked order, with its texts and dates set, and invoiced; its id.
        std::string insert_fixed_order(KVTest::PrivateCluster& c)
        {
            const auto ids = insert_priced_order(c, "standard");
            const auto linked = std::to_string(insert_order(c, "NULL"));
            run_sql(c, "UPDATE kelvane.orders SET purchase_order='PO 2231', ship_to='Site 4, Birch Lane', ship_via='Our truck', "
                       "credit_terms='Net 30', comments='Deliver before noon.\nCall Ann first.', start_date='2026-11-02', "
                       "estimated_ship_date='2026-11-20', ready_to_ship_start_date='2026-11-19', invoice_number=1042, "
                       "outside_profiles_id=(SELECT id FROM kelvane.profiles WHERE type='outside' ORDER BY id LIMIT 1), "
                       "onlay_moulding_id=(SELECT id FROM kelvane.moulding WHERE name='Applied Bead Onlay'), "
                       "sf_summary_number_of_pieces=7, sf_summary_raised_panel_square=7.35, sf_summary_raised_panel_drawer=1.74, "
                       "sf_summary_dtdb=6.5 WHERE id=" + ids);
            run_sql(c, "INSERT INTO kelvane.order_links (link, orders_id) VALUES (77, " + ids + "), (77, " + linked + ")");
            run_sql(c, "WITH o AS (INSERT INTO kelvane.box_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
                       "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) "
                       "SELECT o.id, 2, 107.95, 457.2, 361.95 FROM o");
            // One line of every other product: solid parts (one with details), plywood, a butcher block with
            // details, and misc items.
            run_sql(c, "WITH o AS (INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
                       "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) "
                       "SELECT o.id, '3/4\"', 1, 88.9, l FROM o, unnest(ARRAY[609.6, 304.8]) l");
            run_sql(c, "INSERT INTO kelvane.solid_details (solid_id, spray_type, round_corners, round_corners_hours, "
                       "angle_cuts, angle_cuts_hours, detail_comment) SELECT s.id, 'S1S', 4, 0.4, true, 1, 'eased' FROM "
                       "kelvane.solid s JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id WHERE s.length_mm=304.8 AND "
                       "o.orders_id=" + ids);
            run_sql(c, "WITH o AS (INSERT INTO kelvane.plywood_orders (orders_id, tape_type, spray_type) VALUES (" + ids
                       + ", 'all', 'S1S') RETURNING id) INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, "
                         "quantity, width_mm, length_mm) SELECT o.id, '5/8\"', 3, 609.6, 1219.2 FROM o");
            run_sql(c, "WITH o AS (INSERT INTO kelvane.butcher_block_orders (orders_id, thickness_mm) VALUES (" + ids
                       + ", 31.75) RETURNING id) INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, "
                         "width_mm, length_mm) SELECT o.id, 1, 609.6, 1219.2 FROM o");
            run_sql(c, "INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, "
                       "round_corners, round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, "
                       "build_down_add_mm, build_down_hours, detail_comment) SELECT b.id, 2, 0, 2, 0.5, false, 0, 0, 0, 0, 0, "
                       "'oiled' FROM kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON "
                       "o.id=b.butcher_block_orders_id WHERE o.orders_id=" + ids);
            run_sql(c, "INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, comments, quantity, quantity_text, "
                       "unit_price, unit_text, subtotal) SELECT " + ids + ", i.id, 'left side', 4, 'hinges', '$6.50', 'each', "
                       "'$26.00' FROM kelvane.misc_items i WHERE i.name='Soft-close hinge'");
            const auto invoiced = run_probe({ids, "invoice"});
            EXPECT_EQ(invoiced.code, 0) << invoiced.err;
            run_sql(c, "UPDATE kelvane.invoices SET created='2026-11-03 10:00' WHERE orders_id=" + ids);
            return ids;
        }

        static std::vector<std::string> running_rows(KVTest::PrivateCluster& c)
        {
            pqxx::connection connection(c.get("CONNINFO"));
            pqxx::nontransaction t(connection);
            std::vector<std::string> rows;
            for (const auto& row :
                 t.exec("SELECT description FROM kelvane.order_history WHERE event = 'running' ORDER BY id"))
                rows.push_back(row[0].as<std::string>());
            return rows;
        }

        juce::File home;
    };
}

TEST_F(KvProbe, BadArgumentsEndWithCodeTwoBeforeAnythingIsOpened)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"12"}, {"x", "load"}, {"-1", "load"}, {"12", "fly"}, {"12", "load", "extra"}, {"", "load"},
        {"123456789012345678901", "load"}, {"load"}, {"12", "save", "/tmp"}, {"12", "chopsaw", "relative/dir"},
        {"12", "chopsaw", "3"}, {"12", "chopsaw", "/tmp", "extra"}, {"12", "chopsaw-folder"},
        {"chopsaw-folder", "/tmp"}, {"12,", "load"}, {",12", "load"}, {"12,,13", "load"}, {"12,x", "load"},
    };
    for (const auto& arguments : cases)
    {
        const auto run = run_probe(arguments);
        std::string shown;
        for (const auto& a : arguments)
            shown += "[" + a + "]";
        EXPECT_EQ(run.code, 2) << shown << "\n" << run.err;
        EXPECT_NE(run.err.find("usage: kvprobe ORDER_ID ACTION [ARG]"), std::string::npos) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
}

TEST_F(KvProbe, LoadPrintsEveryTabOfAStoredOrderAndItsWarningsBox)
{
    auto& c = cluster();
    point_at(c);
    const auto id = insert_order(c, "ARRAY['Order is empty.']");
    const auto run = run_probe({std::to_string(id), "load"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out_lines(), loaded_captions);
    const auto ids = std::to_string(id);
    EXPECT_NE(run.err.find("box: Order #" + ids + " warnings!: Order #" + ids
                           + " has the following warning message:\r\n\r\n- Order is empty."),
              std::string::npos)
        << run.err;
    const auto rows = running_rows(c);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2], "starting KV v7.0.1-2382");
    EXPECT_EQ(rows.back(), "stopping KV v7.0.1-2382");
}

TEST_F(KvProbe, LoadOfANewOrderShowsItsTwelveTabs)
{
    auto& c = cluster();
    point_at(c);
    const auto run = run_probe({"0", "load"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out_lines(), (std::vector<std::string>{"customer", "status", "schedule", "wood", "profile", "doors",
                                                         "drawers", "solid", "plywood", "dtdb", "b. blocks", "misc"}));
    EXPECT_EQ(run.err.find("box: "), std::string::npos) << run.err;
}

// kv checks the database server's certificate against the CA file of its settings; without one it
// connects as before and warns.
TEST_F(KvProbe, TheDatabaseServerIsVerifiedWithTheCaFileOrItsAbsenceIsWarnedOnce)
{
    auto& c = cluster();
    const std::string warning = "the database server's certificate is not verified";
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const auto settings = home.getChildFile("config/Kelvane/Ostravik.xml");
    const auto write = [&](const std::string& ca_file) {
        KVTest::write_kv_settings(settings, c.get("HOST"), c.get("PORT"), c.get("USER"), c.get("PASSWORD"), ca_file);
    };

    write(c.get("SSLROOTCERT"));
    const auto verified = run_probe({"0", "load"});
    ASSERT_EQ(verified.code, 0) << verified.err;
    EXPECT_EQ(count(verified.err, warning), 0u) << verified.err;

    write("");
    const auto unverified = run_probe({"0", "load"});
    ASSERT_EQ(unverified.code, 0) << unverified.err;
    EXPECT_EQ(count(unverified.err, warning), 1u) << unverified.err;

    // A file of some other certificate (the server's own, which signs nothing) vouches for no one.
    write(c.get("DIR") + "/server.crt");
    const auto refused = run_probe({"0", "load"});
    EXPECT_EQ(refused.code, 1) << refused.err;
    EXPECT_NE(refused.err.find("box: Cannot Connect To The Database: "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("certificate verify failed"), std::string::npos) << refused.err;
    // One box, which names the cause.
    EXPECT_NE(refused.err.find("cannot be reached: the server's certificate is not signed by the authority of the "
                               "certificate file in the settings, so the password was not sent"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("box: Kelvane problem detected!"), std::string::npos) << refused.err;
}

TEST_F(KvProbe, AMissingOrderIsAReportedFailure)
{
    auto& c = cluster();
    point_at(c);
    const auto run = run_probe({"987654321", "load"});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // Orders are opened only once their row has been found, so no editor is built for it.
    EXPECT_NE(run.err.find("kvprobe: the order editor of order #987654321 did not open"), std::string::npos)
        << run.err;
}

TEST_F(KvProbe, BoxesTakeTheirLastButtonUnlessKvBoxAnswersSaysOtherwise)
{
    auto& c = cluster();
    // Nothing listens on port 1: the connection question comes, and its last button is "Cancel".
    point_at(c, "1");
    const auto cancelled = run_probe({"0", "load"});
    EXPECT_EQ(cancelled.code, 1) << cancelled.err;
    EXPECT_NE(cancelled.err.find("box: Cannot Connect To The Database: "), std::string::npos) << cancelled.err;
    EXPECT_TRUE(cancelled.out.empty());

    // "Try Again" leaves kv wanting its settings window, which the probe cannot show: a failure too.
    setenv("KV_BOX_ANSWERS", "Cannot Connect To The Database=Try Again", 1);
    const auto retried = run_probe({"0", "load"});
    EXPECT_EQ(retried.code, 1) << retried.err;
    EXPECT_NE(retried.err.find("kvprobe: kv would open its settings window first"), std::string::npos)
        << retried.err;
}

TEST_F(KvProbe, SaveSavesTheOrderNTimesAndReportsEveryFailure)
{
    auto& c = cluster();
    point_at(c);
    const auto id = insert_order(c, "NULL");
    const auto ids = std::to_string(id);
    const auto saved = run_probe({ids, "save", "3"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.out_lines(), (std::vector<std::string>{"save 1: saved order #" + ids, "save 2: saved order #" + ids,
                                                           "save 3: saved order #" + ids}));
    auto count = [&c](const std::string& sql) {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::nontransaction t(connection);
        return t.exec1(sql)[0].as<std::string>();
    };
    EXPECT_EQ(count("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id=" + ids), "3");
    EXPECT_EQ(count("SELECT count(*) FROM kelvane.orders WHERE lock_username IS NULL AND id=" + ids), "1")
        << "the lock is given back when the probe ends";

    const auto once = run_probe({"0", "save"});
    ASSERT_EQ(once.code, 0) << once.err;
    ASSERT_EQ(once.out_lines().size(), 1u);
    EXPECT_EQ(once.out_lines()[0].rfind("save 1: saved order #", 0), 0u) << once.out;

    // Every save fails at its history row: each is reported, the next goes on, and the probe fails.
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        work.exec("CREATE FUNCTION kelvane.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                  "'refused'; END $$; CREATE TRIGGER refuse BEFORE INSERT ON kelvane.order_history FOR EACH ROW WHEN "
                  "(NEW.event = 'saved') EXECUTE FUNCTION kelvane.refuse()");
        work.commit();
    }
    const auto failed = run_probe({ids, "save", "2"});
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        work.exec("DROP TRIGGER refuse ON kelvane.order_history; DROP FUNCTION kelvane.refuse()");
        work.commit();
    }
    EXPECT_EQ(failed.code, 1) << failed.err;
    EXPECT_EQ(failed.out_lines(), (std::vector<std::string>{"save 1: failed", "save 2: failed"}));
    EXPECT_NE(failed.err.find("box: Failed to save order #" + ids + "!: Encountered an error while saving order #"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(count("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id=" + ids), "3");

    for (const auto& bad : std::vector<std::vector<std::string>>{{ids, "save", "0"}, {ids, "save", "x"}})
        EXPECT_EQ(run_probe(bad).code, 2) << bad[2];
}

TEST_F(KvProbe, ChopsawPrintsTheFrameCutListAsTheSawReadsIt)
{
    auto& c = cluster();
    point_at(c);
    std::string ids;
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        const auto id = work.exec1("INSERT INTO kelvane.orders (created, wood_types_id, frame_profiles_id) VALUES (NOW(), "
                                   "(SELECT id FROM kelvane.wood_types WHERE name='Red Oak'), (SELECT id FROM "
                                   "kelvane.profiles WHERE type='frame' AND name='Shaker')) RETURNING id")[0]
                            .as<std::string>();
        ids = id;
        const auto rs = work.exec1("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, "
                                   "left_stile_mm, right_stile_mm, mid_stile_mm) VALUES (57.15, 57.15, 57.15, 57.15, "
                                   "57.15, 57.15) RETURNING id")[0]
                            .as<std::string>();
        for (const char* shape : {"Square", "Arch"})
        {
            const auto group = work.exec1("INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) "
                                          "VALUES (" + id + ", (SELECT id FROM kelvane.door_shapes WHERE name='" + shape
                                          + "'), " + rs + ") RETURNING id")[0]
                                   .as<std::string>();
            work.exec("INSERT INTO kelvane.doors (door_orders_id, height_mm, width_mm) VALUES (" + group + ", 762, 457.2)");
        }
        const auto drawers = work.exec1("INSERT INTO kelvane.drawer_orders (orders_id, shapes_id, rails_and_stiles_id) "
                                        "VALUES (" + id + ", (SELECT id FROM kelvane.drawer_shapes WHERE name='Flat Panel'), "
                                        + rs + ") RETURNING id")[0]
                                 .as<std::string>();
        work.exec("INSERT INTO kelvane.drawers (drawer_orders_id, height_mm, width_mm) VALUES (" + drawers + ", 190.5, 457.2)");
        work.commit();
    }
    const auto run = run_probe({ids, "chopsaw"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string rail = ids + ", 1, RedOak, RAIL, 14 9/16, 2 3/8, 1, 14.5625\r\n";
    const std::string stile = ids + ", 1, RedOak, STILE, 30 1/8, 2 3/8, 1, 30.125\r\n";
    const std::string arch_rail = ids + ", 2, RedOak, ARCH, 14 9/16, 4 3/8, 1, 14.5625\r\n";
    const std::string drawer_rail = ids + ", 3, RedOak, RAIL, 14 9/16, 2 3/8, 1, 14.5625\r\n";
    const std::string drawer_stile = ids + ", 3, RedOak, STILE, 7 5/8, 2 3/8, 1, 7.625\r\n";
    EXPECT_EQ(run.out, "KV #, Item #, Species, Type, Length, Width, Quantity, Dec Length\r\n" + rail + rail + stile + stile
                           + arch_rail + ids + ", 2, RedOak, RAIL, 14 9/16, 2 3/8, 1, 14.5625\r\n"
                           + ids + ", 2, RedOak, STILE, 30 1/8, 2 3/8, 1, 30.125\r\n"
                           + ids + ", 2, RedOak, STILE, 30 1/8, 2 3/8, 1, 30.125\r\n" + drawer_rail + drawer_rail
                           + drawer_stile + drawer_stile);

    // A folder argument takes the same file, as the saw reads it, in a folder made for it.
    const auto folder = home.getChildFile("saw/in");
    const auto into = run_probe({ids, "chopsaw", folder.getFullPathName().toStdString()});
    ASSERT_EQ(into.code, 0) << into.err;
    const auto file = folder.getChildFile("FCL" + juce::String(ids) + ".csv");
    EXPECT_EQ(into.out, file.getFullPathName().toStdString() + "\n");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    EXPECT_EQ(bytes.toString().toStdString(), run.out);
}

TEST_F(KvProbe, ChopsawFolderOpensNoOrderAndReadsADriveLetterAsTheUsersFolder)
{
    auto& c = cluster();
    const auto settings = home.getChildFile("config/Kelvane/Ostravik.xml");
    const auto users_folder = home.getChildFile("config/Kelvane/chopsaw").getFullPathName().toStdString() + "/";
    const struct
    {
        const char* stored;
        std::string printed;
    } cases[] = {{"z:\\Chopsaw", users_folder}, {"/srv/chopsaw", "/srv/chopsaw"}};
    for (const auto& entry : cases)
    {
        point_at(c);
        auto xml = juce::XmlDocument::parse(settings);
        ASSERT_NE(xml, nullptr);
        auto* value = xml->createNewChildElement("VALUE");
        value->setAttribute("name", "ChopsawDirectory");
        value->setAttribute("val", entry.stored);
        ASSERT_TRUE(xml->writeTo(settings));
        const auto before = running_rows(c).size();

        const auto run = run_probe({"chopsaw-folder"});
        ASSERT_EQ(run.code, 0) << entry.stored << "\n" << run.err;
        EXPECT_EQ(run.out, entry.printed + "\n") << entry.stored;
        EXPECT_EQ(run.err.find("box: "), std::string::npos) << "no order, no warnings box: " << run.err;
        EXPECT_EQ(running_rows(c).size(), before + 2) << "the start and the stop are recorded as kv records them";
    }
}

TEST_F(KvProbe, SchedulesExportsTheProductionScheduleReportsWithoutAnOrder)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        work.exec("UPDATE kelvane.orders SET status='released', start_date=CURRENT_DATE, "
                  "purchase_order='PO, with a comma', "
                  "spray_start_date=CURRENT_DATE, spray_work_units=1 WHERE id=" + ids);
        work.commit();
    }
    const auto folder = home.getChildFile("schedules");
    const auto run = run_probe({"schedules", folder.getFullPathName().toStdString()});
    ASSERT_EQ(run.code, 0) << run.err;
    auto names = run.out_lines();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shipping.csv", "shipping.html", "shop_floor.csv", "shop_floor.html",
                                               "spray.csv", "spray.html"}));
    const auto spray = folder.getChildFile("spray.csv").loadFileAsString().toStdString();
    EXPECT_NE(spray.find("\r\n" + ids + ", "), std::string::npos) << spray;
    const auto shop = folder.getChildFile("shop_floor.csv").loadFileAsString().toStdString();
    EXPECT_NE(shop.find("PO; with a comma"), std::string::npos) << shop;
}

TEST_F(KvProbe, SaveKeepsTheDoorAndDrawerLinesOfTheOrder)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("WITH rs AS (INSERT INTO kelvane.rails_and_stiles DEFAULT VALUES RETURNING id), "
        "o AS (INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) SELECT " + ids
        + ", (SELECT id FROM kelvane.door_shapes WHERE name='Arch'), rs.id FROM rs RETURNING id) "
          "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) "
          "SELECT o.id, 1, 500, w FROM o, unnest(ARRAY[300, 300, 400]) w");
    sql("INSERT INTO kelvane.door_details (doors_id, sample, detail_comment) SELECT d.id, true, 'it''s <b>' "
        "FROM kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id WHERE o.orders_id=" + ids
        + " AND d.width_mm=400");
    sql("WITH rs AS (INSERT INTO kelvane.rails_and_stiles (top_rail_mm) VALUES (44.45) RETURNING id), "
        "o AS (INSERT INTO kelvane.drawer_orders (orders_id, shapes_id, rails_and_stiles_id) SELECT " + ids
        + ", (SELECT id FROM kelvane.drawer_shapes WHERE name='Flat Panel'), rs.id FROM rs RETURNING id) "
          "INSERT INTO kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) "
          "SELECT o.id, 1, 150, 450 FROM o, generate_series(1, 2)");
    const std::string lines
        = "SELECT (SELECT string_agg(d.width_mm::text || ':' || coalesce(dd.detail_comment, '-'), ',' ORDER BY "
          "d.width_mm) FROM kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id LEFT JOIN "
          "kelvane.door_details dd ON dd.doors_id=d.id WHERE o.orders_id=" + ids
          + ") || ' / ' || (SELECT string_agg(d.height_mm::text || 'x' || d.width_mm::text, ',') FROM kelvane.drawers "
            "d JOIN kelvane.drawer_orders o ON o.id=d.drawer_orders_id WHERE o.orders_id=" + ids
          + ") || ' / ' || (SELECT rs.top_rail_mm::text FROM kelvane.drawer_orders o JOIN kelvane.rails_and_stiles rs "
            "ON rs.id=o.rails_and_stiles_id WHERE o.orders_id=" + ids
          + ") || ' / ' || (SELECT count(*) FROM kelvane.rails_and_stiles)";
    const std::string before = sql(lines);
    EXPECT_EQ(before, "300:-,300:-,400:it's <b> / 150x450,150x450 / 44.45 / 2");

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.out_lines(), (std::vector<std::string>{"save 1: saved order #" + ids, "save 2: saved order #" + ids}));
    EXPECT_EQ(sql(lines), before) << "the same lines, each once, and no rail and stile row left behind";
}

// A group holds every line within 1/48 inch of its size (30" and 30 1/64" load as one group of 30"),
// but a save writes each stored line back at its own size while nobody changed the group's size: door
// and drawer pieces of one row (equal widths), of other rows and of a stored quantity above 1, and the
// lines of the product tabs grouped by a height or width.
namespace
{
    /// Where the lines of a product go: its header table with its columns and the values after the
    /// order id, and its line table with the columns after the header's id.
    struct LineTable
    {
        const char* header;
        const char* header_values;
        const char* lines;
    };

    const std::map<std::string, LineTable> line_tables = {
        {"doors", {"door_orders (orders_id, shapes_id)", ", (SELECT id FROM kelvane.door_shapes WHERE name='Square')",
                   "doors (door_orders_id, quantity, height_mm, width_mm)"}},
        {"drawers", {"drawer_orders (orders_id, shapes_id)",
                     ", (SELECT id FROM kelvane.drawer_shapes WHERE name='Flat Panel')",
                     "drawers (drawer_orders_id, quantity, height_mm, width_mm)"}},
        {"dtdb", {"box_orders (orders_id)", "", "boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm)"}},
        {"b. blocks", {"butcher_block_orders (orders_id, thickness_mm)", ", 31.75",
                       "butcher_blocks (butcher_block_orders_id, quantity, width_mm, length_mm)"}},
        {"solid", {"solid_orders (orders_id)", "", "solid (solid_orders_id, solid_type, quantity, width_mm, length_mm)"}},
        {"plywood", {"plywood_orders (orders_id)", "",
                     "plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm)"}},
    };

    /// The statement that stores lines of `product` (a key of line_tables) for order `ids` under a
    /// new header row, in the order of `rows`: each line's columns after the header's id are
    /// `select`, over the VALUES `rows` whose columns are n (their order) and then `names`.
    std::string insert_lines(const std::string& ids, const std::string& product, const std::string& select,
                             const std::string& rows, const std::string& names)
    {
        const LineTable& table = line_tables.at(product);
        return "WITH o AS (INSERT INTO kelvane." + std::string(table.header) + " VALUES (" + ids + table.header_values
               + ") RETURNING id) INSERT INTO kelvane." + table.lines + " SELECT o.id, " + select + " FROM o, (VALUES "
               + rows + ") v(n, " + names + ") ORDER BY n";
    }
}

TEST_F(KvProbe, SaveWritesEveryStoredLineBackAtItsOwnGroupSize)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql(insert_lines(ids, "doors", "q, h, w",
                     "(1, 1, 762, 381), (2, 1, 762.4, 381), (3, 1, 762.4, 381), (4, 1, 762.2, 300), (5, 2, 762.3, 300), "
                     "(6, 1, 600, 300)",
                     "q, h, w"));
    sql(insert_lines(ids, "drawers", "q, h, w", "(1, 1, 152.6, 450), (2, 1, 152.4, 450), (3, 3, 152.5, 450)", "q, h, w"));
    sql(insert_lines(ids, "dtdb", "1, h, 300, 400", "(1, 107.95), (2, 108.1)", "h"));
    sql(insert_lines(ids, "b. blocks", "1, w, 1219.2", "(1, 609.6), (2, 609.9)", "w"));
    sql(insert_lines(ids, "solid", "'3/4\"', 1, w, 600", "(1, 88.9), (2, 89.1)", "w"));
    sql(insert_lines(ids, "plywood", "'3/4\"', 1, w, 609.6", "(1, 609.6), (2, 609.8)", "w"));
    // Units per size of each kind: a save writes a typed door or drawer quantity as pieces of 1.
    const std::string lines = "SELECT string_agg(line, ', ' ORDER BY line) FROM ("
        "SELECT 'door ' || d.height_mm || 'x' || d.width_mm || ':' || sum(d.quantity) AS line FROM kelvane.doors d "
        "JOIN kelvane.door_orders o ON o.id=d.door_orders_id WHERE o.orders_id=" + ids
        + " GROUP BY d.height_mm, d.width_mm UNION ALL SELECT 'drawer ' || d.height_mm || 'x' || d.width_mm || ':' "
          "|| sum(d.quantity) FROM kelvane.drawers d JOIN kelvane.drawer_orders o ON o.id=d.drawer_orders_id WHERE "
          "o.orders_id=" + ids
        + " GROUP BY d.height_mm, d.width_mm UNION ALL SELECT 'box ' || b.height_mm || ':' || sum(b.quantity) FROM "
          "kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id WHERE o.orders_id=" + ids
        + " GROUP BY b.height_mm UNION ALL SELECT 'block ' || b.width_mm || ':' || sum(b.quantity) FROM "
          "kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON o.id=b.butcher_block_orders_id WHERE "
          "o.orders_id=" + ids
        + " GROUP BY b.width_mm UNION ALL SELECT 'solid ' || s.width_mm || ':' || sum(s.quantity) FROM kelvane.solid s "
          "JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id WHERE o.orders_id=" + ids
        + " GROUP BY s.width_mm UNION ALL SELECT 'plywood ' || p.width_mm || ':' || sum(p.quantity) FROM "
          "kelvane.plywood p JOIN kelvane.plywood_orders o ON o.id=p.plywood_orders_id WHERE o.orders_id=" + ids
        + " GROUP BY p.width_mm) l";
    const std::string before = sql(lines);
    EXPECT_EQ(before, "block 609.6:1, block 609.9:1, box 107.95:1, box 108.1:1, door 600x300:1, door 762.2x300:1, "
                      "door 762.3x300:2, door 762.4x381:2, door 762x381:1, drawer 152.4x450:1, drawer 152.5x450:3, "
                      "drawer 152.6x450:1, plywood 609.6:1, plywood 609.8:1, solid 88.9:1, solid 89.1:1");

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.out_lines(), (std::vector<std::string>{"save 1: saved order #" + ids, "save 2: saved order #" + ids}));
    EXPECT_EQ(sql(lines), before);
}

// Lines of one group whose widths, lengths, depths, notches or rails and stiles differ by less than
// 1/48 inch (400 and 400.5 mm, 15" and 15 1/64") are each written back with their own sizes.
TEST_F(KvProbe, SaveWritesEveryStoredLineBackWithItsOwnSizesWithinAFortyEighthOfAnother)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql(insert_lines(ids, "doors", "q, 762, w", "(1, 1, 400), (2, 1, 400.5), (3, 2, 381), (4, 1, 381.396875), (5, 1, 381)",
                     "q, w"));
    sql("WITH r AS (INSERT INTO kelvane.rails_and_stiles (top_rail_mm) VALUES (57.15), (57.5) RETURNING id) "
        "UPDATE kelvane.doors d SET rails_and_stiles_id = r.id FROM (SELECT id, row_number() OVER (ORDER BY id) AS n "
        "FROM r) r, (SELECT d.id, row_number() OVER (ORDER BY d.id) AS n FROM kelvane.doors d JOIN "
        "kelvane.door_orders o ON o.id=d.door_orders_id WHERE o.orders_id=" + ids
        + " AND d.width_mm=381) m WHERE d.id=m.id AND m.n=r.n");
    sql(insert_lines(ids, "drawers", "1, 152.4, w", "(1, 381), (2, 381.396875)", "w"));
    sql(insert_lines(ids, "dtdb", "1, 107.95, d, w",
                     "(1, 300, 400), (2, 300, 400.4), (3, 300.3, 400), (4, 350, 400), (5, 350, 400)", "d, w"));
    sql("INSERT INTO kelvane.box_details (boxes_id, notch, back_notch_mm, front_notch_mm) SELECT b.id, 'back', "
        "31.75 + 0.2 * (row_number() OVER (ORDER BY b.id) - 1), 31.75 FROM kelvane.boxes b JOIN kelvane.box_orders o "
        "ON o.id=b.box_orders_id WHERE o.orders_id=" + ids + " AND b.depth_mm=350");
    sql(insert_lines(ids, "b. blocks", "1, 609.6, l", "(1, 1000), (2, 1000.5)", "l"));
    sql(insert_lines(ids, "solid", "'3/4\"', 1, 88.9, l", "(1, 400), (2, 400.5)", "l"));
    sql(insert_lines(ids, "plywood", "'3/4\"', 1, 609.6, l", "(1, 381), (2, 381.396875)", "l"));
    // Units per line of each kind with every stored size: a save writes a door or drawer quantity as
    // pieces of 1.
    const std::string lines = "SELECT string_agg(line || ':' || units, ', ' ORDER BY line COLLATE \"C\") FROM (SELECT line, "
        "sum(quantity) AS units FROM ("
        "SELECT 'door ' || d.height_mm || 'x' || d.width_mm || coalesce(' top ' || r.top_rail_mm, '') AS line, "
        "d.quantity FROM kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id LEFT JOIN "
        "kelvane.rails_and_stiles r ON r.id=d.rails_and_stiles_id WHERE o.orders_id=" + ids
        + " UNION ALL SELECT 'drawer ' || d.height_mm || 'x' || d.width_mm, d.quantity FROM kelvane.drawers d "
          "JOIN kelvane.drawer_orders o ON o.id=d.drawer_orders_id WHERE o.orders_id=" + ids
        + " UNION ALL SELECT 'box ' || b.height_mm || 'x' || b.depth_mm || 'x' || b.width_mm || coalesce(' notch ' || "
          "x.back_notch_mm, ''), b.quantity FROM kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id "
          "LEFT JOIN kelvane.box_details x ON x.boxes_id=b.id WHERE o.orders_id=" + ids
        + " UNION ALL SELECT 'block ' || b.width_mm || 'x' || b.length_mm, b.quantity FROM kelvane.butcher_blocks b "
          "JOIN kelvane.butcher_block_orders o ON o.id=b.butcher_block_orders_id WHERE o.orders_id=" + ids
        + " UNION ALL SELECT 'solid ' || s.width_mm || 'x' || s.length_mm, s.quantity FROM kelvane.solid s "
          "JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id WHERE o.orders_id=" + ids
        + " UNION ALL SELECT 'plywood ' || p.width_mm || 'x' || p.length_mm, p.quantity FROM kelvane.plywood p "
          "JOIN kelvane.plywood_orders o ON o.id=p.plywood_orders_id WHERE o.orders_id=" + ids
        + ") l GROUP BY line) g";
    const std::string before = sql(lines);
    EXPECT_EQ(before, "block 609.6x1000:1, block 609.6x1000.5:1, box 107.95x300.3x400:1, box 107.95x300x400:1, "
                      "box 107.95x300x400.4:1, box 107.95x350x400 notch 31.75:1, box 107.95x350x400 notch 31.95:1, "
                      "door 762x381 top 57.15:2, door 762x381 top 57.5:1, door 762x381.396875:1, door 762x400:1, "
                      "door 762x400.5:1, drawer 152.4x381:1, drawer 152.4x381.396875:1, plywood 609.6x381:1, "
                      "plywood 609.6x381.396875:1, solid 88.9x400:1, solid 88.9x400.5:1");

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.out_lines(), (std::vector<std::string>{"save 1: saved order #" + ids, "save 2: saved order #" + ids}));
    EXPECT_EQ(sql(lines), before);
}

// The load takes a group's size from its first stored line. Each group here has its first line at
// the group's size in the row shown second, and a line 0.2 or 0.3 mm off in the row shown first: after
// a save, a line at the group's size is still the group's first, so that the next load gives the
// group the same size (and a line added then takes it).
TEST_F(KvProbe, SaveKeepsEachGroupsSizeForTheNextLoad)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql(insert_lines(ids, "doors", "1, h, w", "(1, 762, 300), (2, 762.3, 400)", "h, w"));
    sql(insert_lines(ids, "drawers", "1, h, w", "(1, 152.4, 300), (2, 152.6, 400)", "h, w"));
    sql(insert_lines(ids, "dtdb", "1, h, d, 400", "(1, 107.95, 300), (2, 108.15, 350)", "h, d"));
    sql(insert_lines(ids, "b. blocks", "1, w, l", "(1, 609.6, 900), (2, 609.9, 1000)", "w, l"));
    sql(insert_lines(ids, "solid", "'3/4\"', 1, w, l", "(1, 88.9, 400), (2, 89.1, 500)", "w, l"));
    sql(insert_lines(ids, "plywood", "'3/4\"', 1, w, l", "(1, 609.6, 600), (2, 609.8, 700)", "w, l"));
    // The group size of each product's first stored line.
    const auto first = [&](const char* size, const char* table, const char* header) {
        return "(SELECT l." + std::string(size) + " FROM kelvane." + table + " l JOIN kelvane." + header
               + "_orders o ON o.id=l." + header + "_orders_id WHERE o.orders_id=" + ids + " ORDER BY l.id LIMIT 1)";
    };
    const std::string firsts = "SELECT " + first("height_mm", "doors", "door") + " || ' ' || "
                               + first("height_mm", "drawers", "drawer") + " || ' ' || "
                               + first("height_mm", "boxes", "box") + " || ' ' || "
                               + first("width_mm", "butcher_blocks", "butcher_block") + " || ' ' || "
                               + first("width_mm", "solid", "solid") + " || ' ' || "
                               + first("width_mm", "plywood", "plywood");
    ASSERT_EQ(sql(firsts), "762 152.4 107.95 609.6 88.9 609.6");

    const auto saved = run_probe({ids, "save"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(sql(firsts), "762 152.4 107.95 609.6 88.9 609.6");
}

TEST_F(KvProbe, InvoiceGeneratesTheInvoiceAndPrintsItsRowsInTheTabsOrder)
{
    auto& c = cluster();
    point_at(c);
    std::string ids;
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        ids = work.exec1("INSERT INTO kelvane.orders (created, customers_id, ship_via, credit_terms) VALUES (NOW(), "
                         "(SELECT id FROM kelvane.customers WHERE name='Birchwood Kitchens Ltd.'), 'Local delivery', "
                         "'Net 30') RETURNING id")[0]
                  .as<std::string>();
        work.commit();
    }
    const auto first = run_probe({ids, "invoice"});
    ASSERT_EQ(first.code, 0) << first.err;
    // Without goods the customer rows and the total come to nothing, but each is there, in type order,
    // with its nine fields and the quantity as the database writes it.
    EXPECT_EQ(first.out_lines(),
              (std::vector<std::string>{
                  "discount\t5.0% customer discount\t0\t\t$0.00\t\t$0.00\t5.0% x $0.00\t$0.00",
                  "ship\tPackaging fee\t0\t\t$0.00\t\t$0.00\t\t$0.00",
                  "subtotal\tSubtotal\t0\t\t$0.00\t\t$0.00\t\t$0.00",
                  "tax\tGST\t0\t\t$0.00\t\t$0.00\t5.0% x $0.00\t$0.00",
                  "tax\tPST\t0\t\t$0.00\t\t$0.00\t7.0% x $0.00\t$0.00",
                  "total\tTotal\t0\t\t$0.00\t\t$0.00\t\t$0.00",
              }));

    // Generating again replaces the invoice with the same rows and records a second event.
    const auto second = run_probe({ids, "invoice"});
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    pqxx::connection connection(c.get("CONNINFO"));
    pqxx::nontransaction t(connection);
    EXPECT_EQ(t.exec1("SELECT string_agg(description, ',') FROM kelvane.order_history WHERE event='invoice' AND "
                      "orders_id=" + ids)[0]
                  .as<std::string>(),
              "new invoice: $0.00,new invoice: $0.00");
    EXPECT_EQ(t.exec1("SELECT count(*) FROM kelvane.invoices WHERE orders_id=" + ids)[0].as<int>(), 1);
}

TEST_F(KvProbe, InvoiceOfAnOrderWithWarningsIsGeneratedOnlyWhenTheBoxSaysSo)
{
    auto& c = cluster();
    point_at(c);
    const auto id = insert_order(c, "ARRAY['Order is empty.']");
    const auto ids = std::to_string(id);
    const auto refused = run_probe({ids, "invoice"});
    EXPECT_EQ(refused.code, 1) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_NE(refused.err.find("box: Order #" + ids + " has warnings!: Order #" + ids
                               + " has the following warning message:\r\n\r\n- Order is empty."),
              std::string::npos)
        << refused.err;

    setenv("KV_BOX_ANSWERS", ("Order #" + ids + " has warnings!=Generate Invoice").c_str(), 1);
    const auto generated = run_probe({ids, "invoice"});
    ASSERT_EQ(generated.code, 0) << generated.err;
    ASSERT_FALSE(generated.out_lines().empty());
    EXPECT_EQ(generated.out_lines().back().rfind("total\tTotal\t", 0), 0u) << generated.out;
}

TEST_F(KvProbe, InvoiceOfAnOrderAnotherProgramHoldsIsRefusedAndTheOldInvoiceStays)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    ASSERT_EQ(run_probe({ids, "invoice"}).code, 0);
    pqxx::connection holder(c.get("CONNINFO"));
    pqxx::nontransaction t(holder);
    const auto invoice = [&t, &ids] {
        return t.exec1("SELECT coalesce(string_agg(id::text, ','), '') || '/' || (SELECT count(*) FROM "
                       "kelvane.order_history WHERE event='invoice' AND orders_id=" + ids
                       + ") FROM kelvane.invoices WHERE orders_id=" + ids)[0]
            .as<std::string>();
    };
    const auto before = invoice();
    ASSERT_TRUE(t.exec1("SELECT pg_try_advisory_lock(" + ids + ")")[0].as<bool>());
    t.exec("UPDATE kelvane.orders SET lock_username='bob@saw', lock_timestamp=NOW() WHERE id=" + ids);

    const auto refused = run_probe({ids, "invoice"});
    EXPECT_EQ(refused.code, 1) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_NE(refused.err.find("box: Cannot change order #" + ids + "!: This order is read-only and cannot be changed."),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(invoice(), before);
}

namespace
{
    /// The order of three Red Oak doors (a sample with an extra mid stile, a glass door with four
    /// mullions, a door with 2" rails and stiles) and two raised-panel drawers; `page_rails` says what the
    /// two shape order rows point to: "standard" a rails-and-stiles row of the default widths, "none"
    /// nothing (NULL), which the tabs read as those widths too. Returns the order id.
    std::string insert_priced_order(KVTest::PrivateCluster& c, const std::string& page_rails)
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        const auto one = [&work](const std::string& sql) { return work.exec1(sql)[0].as<std::string>(); };
        const auto id_of = [&one](const std::string& table, const std::string& name) {
            return one("SELECT id FROM kelvane." + table + " WHERE name='" + name + "'");
        };
        const auto ids = one("INSERT INTO kelvane.orders (created, customers_id, wood_types_id, finish_types_id, "
                             "frame_profiles_id, panel_profiles_id) VALUES (NOW(), " + id_of("customers", "Contractor PST")
                             + ", " + id_of("wood_types", "Red Oak") + ", " + id_of("finish_types", "Clear Lacquer")
                             + ", (SELECT id FROM kelvane.profiles WHERE type='frame' AND name='Shaker'), (SELECT id FROM "
                               "kelvane.profiles WHERE type='panel' AND name='Raised Panel')) RETURNING id");
        const auto rails = [&one](double mm) {
            const std::string w = std::to_string(mm);
            return one("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, left_stile_mm, "
                       "right_stile_mm, mid_stile_mm) VALUES (" + w + ", " + w + ", " + w + ", " + w + ", " + w + ", "
                       + w + ") RETURNING id");
        };
        const auto page_rails_id = [&]() { return page_rails == "none" ? std::string("NULL") : rails(55.5625); };
        const auto page = one("INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                              + ids + ", " + id_of("door_shapes", "Square") + ", " + page_rails_id() + ") RETURNING id");
        const auto door = [&](double height, double width, const std::string& rails_id) {
            return one("INSERT INTO kelvane.doors (door_orders_id, height_mm, width_mm, rails_and_stiles_id) VALUES ("
                       + page + ", " + std::to_string(height) + ", " + std::to_string(width) + ", " + rails_id
                       + ") RETURNING id");
        };
        work.exec("INSERT INTO kelvane.door_details (doors_id, sample, horizontal_panels) VALUES ("
                  + door(342.9, 304.8, "NULL") + ", true, 2)");
        work.exec("INSERT INTO kelvane.door_details (doors_id, glass_panels, mullions_count) VALUES ("
                  + door(508, 228.6, "NULL") + ", 'all', 4)");
        door(508, 241.3, rails(50.8));
        const auto drawers = one("INSERT INTO kelvane.drawer_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                                 + ids + ", " + id_of("drawer_shapes", "Raised Panel") + ", " + page_rails_id()
                                 + ") RETURNING id");
        work.exec("INSERT INTO kelvane.drawers (drawer_orders_id, height_mm, width_mm) SELECT " + drawers
                  + ", 180, 450 FROM generate_series(1, 2)");
        work.commit();
        return ids;
    }

    /// Field `n` (from 0) of a tab-separated line.
    std::string field(const std::string& line, std::size_t n)
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < n; ++i)
            start = line.find('\t', start) + 1;
        return line.substr(start, line.find('\t', start) - start);
    }
}

// An order of doors and drawers priced end to end: its saved pieces, read by the real door and drawer
// tabs, give the door rows of the three doors summing to $108.31, then the drawer rows, the customer's
// rows and a total that holds them all.
TEST_F(KvProbe, InvoicePricesTheDoorsAndDrawersOfTheOrder)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = insert_priced_order(c, "standard");
    const auto run = run_probe({ids, "invoice"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto lines = run.out_lines();
    ASSERT_FALSE(lines.empty()) << run.err;
    int door_rows = 0, drawer_rows = 0;
    Vtl::Money doors, all;
    for (const auto& line : lines)
    {
        const auto type = field(line, 0);
        door_rows += type == "door";
        drawer_rows += type == "drawer";
        if (type == "door")
            doors = doors + Vtl::Money(field(line, 8));
        if (type == "subtotal")
            all = Vtl::Money(field(line, 8));
    }
    EXPECT_EQ(door_rows, 7) << run.out;
    EXPECT_EQ(doors.to_string(), "$108.31") << run.out;
    EXPECT_GE(drawer_rows, 2) << run.out << "rows of the drawers and their finish";
    EXPECT_EQ(lines.front(), "door\tSquare door\t2.45\tsq ft\t$14.50\t/ sq ft\t$0.00\tRed Oak\t$35.53") << run.out;
    EXPECT_GT(all, doors) << run.out;
    EXPECT_EQ(field(lines.back(), 0), "total") << run.out;
}

// An order of dovetail boxes through the whole program: a save keeps its lines, one with details, and
// the invoice prices them from the price list without a customer.
TEST_F(KvProbe, SaveKeepsTheBoxesAndTheInvoicePricesThem)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Eastern Maple'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Clear Lacquer') WHERE id=" + ids);
    sql("WITH o AS (INSERT INTO kelvane.box_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
        "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) "
        "SELECT o.id, q, 107.95, 457.2, 361.95 FROM o, unnest(ARRAY[2, 1]) q");
    sql("INSERT INTO kelvane.box_details (boxes_id, scoop, notch, detail_comment) SELECT max(b.id), true, 'back', "
        "'it''s' FROM kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id WHERE o.orders_id=" + ids);
    const std::string lines = "SELECT string_agg(b.quantity || ':' || b.height_mm || 'x' || b.depth_mm || 'x' || "
                              "b.width_mm || ':' || coalesce(d.detail_comment, '-'), ',' ORDER BY b.quantity) FROM "
                              "kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id LEFT JOIN "
                              "kelvane.box_details d ON d.boxes_id=b.id WHERE o.orders_id=" + ids;
    const std::string before = sql(lines);
    EXPECT_EQ(before, "1:107.95x457.2x361.95:it's,2:107.95x457.2x361.95:-");

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(sql(lines), before);

    const auto invoiced = run_probe({ids, "invoice"});
    ASSERT_EQ(invoiced.code, 0) << invoiced.err;
    const auto rows = invoiced.out_lines();
    ASSERT_GE(rows.size(), 2u) << invoiced.out;
    // $22.00 + $2.25 for an inch over 3", $1.22 for each half inch over 10": 4 1/2 of width, 8 of depth.
    EXPECT_EQ(rows[0], "dtdb\t4 1/4\" x 18\" x 14 1/4\" dtdb\t2\t\t$39.50\teach\t$0.00\tapprox. 3 sq ft each\t$79.00");
    EXPECT_EQ(rows[1], "dtdb\t4 1/4\" x 18\" x 14 1/4\" dtdb\t1\t\t$39.50\t\t$0.00\tapprox. 3 sq ft\t$39.50");
}

// Shape order rows without rails and stiles of their own (rails_and_stiles_id NULL) stand for the
// default widths: the order opens with every tab, its cut lists and its invoice come out as those of
// the same order whose rows name the default widths.
TEST_F(KvProbe, ShapesWithoutTheirOwnRailsAndStilesOpenCutAndPriceAsTheDefaults)
{
    auto& c = cluster();
    point_at(c);
    const auto standard = insert_priced_order(c, "standard");
    const auto none = insert_priced_order(c, "none");

    const auto loaded = run_probe({none, "load"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_EQ(loaded.out_lines(), loaded_captions);

    // Each line without its first field, the order id.
    const auto without_order_id = [](const ProbeRun& run) {
        std::vector<std::string> lines;
        for (const auto& line : run.out_lines())
            lines.push_back(line.substr(line.find(", ") + 2));
        return lines;
    };
    const auto expected_cuts = run_probe({standard, "chopsaw"});
    const auto cuts = run_probe({none, "chopsaw"});
    ASSERT_EQ(cuts.code, 0) << cuts.err;
    ASSERT_EQ(expected_cuts.code, 0) << expected_cuts.err;
    EXPECT_GT(cuts.out_lines().size(), 10u) << cuts.out;
    EXPECT_EQ(without_order_id(cuts), without_order_id(expected_cuts));

    const auto expected_rows = run_probe({standard, "invoice"});
    const auto rows = run_probe({none, "invoice"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    ASSERT_EQ(expected_rows.code, 0) << expected_rows.err;
    EXPECT_EQ(rows.out, expected_rows.out);
    ASSERT_FALSE(rows.out_lines().empty());
    EXPECT_EQ(rows.out_lines().front(), "door\tSquare door\t2.45\tsq ft\t$14.50\t/ sq ft\t$0.00\tRed Oak\t$35.53");
}

// An order of butcher blocks through the whole program: two saves keep its lines and details as they
// were stored, and the invoice prices them from the shop's named costs: the area at 1 1/4" of walnut,
// the finish, the hours of the custom details and of a wide, glued, long piece, and its long stock.
TEST_F(KvProbe, SaveKeepsTheButcherBlocksAndTheInvoicePricesThem)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Walnut'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Clear Lacquer') WHERE id=" + ids);
    // 24" x 48" twice, 12" x 12" with round corners and a build-down on all edges, 44" x 120".
    sql("WITH o AS (INSERT INTO kelvane.butcher_block_orders (orders_id, thickness_mm) VALUES (" + ids
        + ", 31.75) RETURNING id) INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, "
          "length_mm) SELECT o.id, q, w, l FROM o, (VALUES (2, 609.6, 1219.2), (1, 304.8, 304.8), (1, 1117.6, 3048)) "
          "v(q, w, l)");
    sql("INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, round_corners, "
        "round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, build_down_add_mm, "
        "build_down_hours, detail_comment) SELECT b.id, 2, 1, 4, 0.5, false, 0, 2, 2, 19.05, 1, 'it''s oiled' FROM "
        "kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON o.id=b.butcher_block_orders_id WHERE "
        "b.width_mm=304.8 AND o.orders_id=" + ids);
    const std::string lines =
        "SELECT string_agg(b.quantity || ':' || b.width_mm || 'x' || b.length_mm || ':' || coalesce(d.profile_long::text "
        "|| d.profile_wide || ',' || d.round_corners || ',' || d.build_down_add_mm || ',' || d.detail_comment, '-'), "
        "' ' ORDER BY b.width_mm) FROM kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON "
        "o.id=b.butcher_block_orders_id LEFT JOIN kelvane.butcher_block_details d ON d.butcher_blocks_id=b.id WHERE "
        "o.orders_id=" + ids;
    const std::string before = sql(lines);
    EXPECT_EQ(before, "1:304.8x304.8:21,4,19.05,it's oiled 2:609.6x1219.2:- 1:1117.6x3048:-");

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(sql(lines), before);
    EXPECT_EQ(sql("SELECT count(*) FROM kelvane.butcher_block_orders WHERE orders_id=" + ids), "1");

    const auto invoiced = run_probe({ids, "invoice"});
    ASSERT_EQ(invoiced.code, 0) << invoiced.err;
    std::vector<std::string> rows;
    for (const auto& line : invoiced.out_lines())
        if (line.rfind("b.block\t", 0) == 0)
            rows.push_back(line);
    // $18.00 × 1 1/4 × 1.6 = $36.00 per sq ft over 16 + 2 (the minimum) + 36.67 sq ft; the finish
    // doubled; $65.00 an hour; long stock at a quarter of the area price over its 36.67 sq ft.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "b.block\t4 x butcher block\t54.67\tsq ft\t$36.00\t/ sq ft\t$0.00\t1 1/4\" edge grain Walnut\t$1,968.12",
                        "b.block\tbutcher block finish\t54.67\tsq ft\t$4.50\t/ sq ft\t$0.00\tClear Lacquer\t$246.02",
                        "b.block\tround corners shop labour\t0.5\thours\t$65.00\t/ hour\t$0.00\t\t$32.50",
                        "b.block\tedge build down shop labour\t1\thour\t$65.00\t/ hour\t$0.00\t\t$65.00",
                        "b.block\tover-width shop labour\t1\thour\t$65.00\t/ hour\t$0.00\t\t$65.00",
                        "b.block\tglue and sand joints\t2\thours\t$65.00\t/ hour\t$0.00\t\t$130.00",
                        "b.block\tover-length shop labour\t2\thours\t$65.00\t/ hour\t$0.00\t\t$130.00",
                        "b.block\tlong stock\t36.67\tsq ft\t$9.00\t/ sq ft\t$0.00\t\t$330.03",
                    }))
        << invoiced.out;
}

// An order of solid parts through the whole program: a save keeps its lines (two equal lines merged
// into one, a line with details), and the invoice prices them per thickness with their finish, finish
// detail and shop labour. Walnut: $11.50 × 1.60 a square foot; Painted White $3.60, Rub-through Edges
// $1.00 a sprayed square foot; shop labour $65.00 an hour.
TEST_F(KvProbe, SaveKeepsTheSolidsAndTheInvoicePricesThem)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Walnut'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Painted White'), "
        "finish_details_id=(SELECT id FROM kelvane.finish_details WHERE name='Rub-through Edges') WHERE id=" + ids);
    // 3 1/2" wide: 1 and 1 piece 24" long without details, 1 piece 12" long sprayed on one face with
    // four round corners (0.4 hours) and angle cuts (1 hour).
    sql("WITH o AS (INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
        "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) "
        "SELECT o.id, '3/4\"', 1, 88.9, l FROM o, unnest(ARRAY[609.6, 609.6, 304.8]) l");
    sql("INSERT INTO kelvane.solid_details (solid_id, spray_type, round_corners, round_corners_hours, angle_cuts, "
        "angle_cuts_hours, detail_comment) SELECT s.id, 'S1S', 4, 0.4, true, 1, 'it''s' FROM kelvane.solid s JOIN "
        "kelvane.solid_orders o ON o.id=s.solid_orders_id WHERE s.length_mm=304.8 AND o.orders_id=" + ids);
    const std::string lines =
        "SELECT string_agg(s.solid_type || ':' || s.quantity || ':' || s.width_mm || 'x' || s.length_mm || ':' || "
        "coalesce(d.spray_type || ',' || d.round_corners || ',' || d.round_corners_hours || ',' || d.angle_cuts || "
        "',' || d.angle_cuts_hours || ',' || d.detail_comment, '-'), ' ' ORDER BY s.length_mm) FROM kelvane.solid s "
        "JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id LEFT JOIN kelvane.solid_details d ON d.solid_id=s.id "
        "WHERE o.orders_id=" + ids;

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(sql(lines), "3/4\":1:88.9x304.8:S1S,4,0.4,true,1,it's 3/4\":2:88.9x609.6:-");
    EXPECT_EQ(sql("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id=" + ids), "1");

    const auto invoiced = run_probe({ids, "invoice"});
    ASSERT_EQ(invoiced.code, 0) << invoiced.err;
    std::vector<std::string> solid_rows;
    for (const auto& line : invoiced.out_lines())
        if (field(line, 0) == "solid")
            solid_rows.push_back(line);
    // 2 × 3 1/2 × 24 = 1.1667 sq ft and the 12" piece at the minimum of 0.5: 1.67 sq ft. Sprayed: two
    // faces of 0.58 on two pieces and one face of 0.5, 2.82 sq ft.
    EXPECT_EQ(solid_rows,
              (std::vector<std::string>{
                  "solid\t3 x 3/4\" solid\t1.67\tsq ft\t$18.40\t/ sq ft\t$0.00\tWalnut, Slab\t$30.73",
                  "solid\tsolid finish\t2.82\tsq ft\t$3.60\t/ sq ft\t$0.00\tPainted White\t$10.15",
                  "solid\tsolid finish detail\t2.82\tsq ft\t$1.00\t/ sq ft\t$0.00\tRub-through Edges\t$2.82",
                  "solid\tsolid round corners shop labour\t0.4\thours\t$65.00\t/ hour\t$0.00\t\t$26.00",
                  "solid\tsolid custom angle cut shop labour\t1\thour\t$65.00\t/ hour\t$0.00\t\t$65.00",
              }))
        << invoiced.out;
}

TEST_F(KvProbe, SaveKeepsThePlywoodAndTheInvoicePricesIt)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Eastern Maple'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Clear Lacquer') WHERE id=" + ids);
    sql("UPDATE kelvane.named_costs SET cost='$0.50' WHERE name='edge tape per foot'; "
        "UPDATE kelvane.named_costs SET cost='$25.50' WHERE name='edge tape minimum'");
    const std::string header = sql("INSERT INTO kelvane.plywood_orders (orders_id, tape_type, spray_type) VALUES ("
                                   + ids + ", 'all', 'S1S') RETURNING id");
    sql("INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) VALUES (" + header
        + ", '5/8\"', 3, 609.6, 1219.2), (" + header + ", '3/4\"', 2, 254, 254), (" + header
        + ", '3/4\"', 1, 254, 304.8)");
    sql("INSERT INTO kelvane.plywood_details (plywood_id, tape_type, spray_type, detail_comment) SELECT max(id), "
        "'none', 'none', 'it''s' FROM kelvane.plywood WHERE plywood_type='3/4\"' AND plywood_orders_id=" + header);
    const std::string lines =
        "SELECT o.tape_type || ',' || o.spray_type || ' ' || string_agg(p.quantity || ':' || p.plywood_type || ':' "
        "|| p.width_mm || 'x' || p.length_mm || ':' || coalesce(d.tape_type || ',' || d.spray_type || ',' || "
        "d.detail_comment, '-'), ' ' ORDER BY p.plywood_type, p.length_mm) FROM kelvane.plywood_orders o JOIN "
        "kelvane.plywood p ON p.plywood_orders_id=o.id LEFT JOIN kelvane.plywood_details d ON d.plywood_id=p.id "
        "WHERE o.orders_id=" + ids + " GROUP BY o.id";
    const std::string before = sql(lines);
    EXPECT_EQ(before, "all,S1S 3:5/8\":609.6x1219.2:- 2:3/4\":254x254:- 1:3/4\":254x304.8:none,none,it's");

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(sql(lines), before);
    EXPECT_EQ(sql("SELECT count(*) FROM kelvane.plywood_orders WHERE orders_id=" + ids), "1");

    // Only the 3/4" parts without details: the 5/8" group of three 24" x 48" pieces with tape "all" and
    // spray "S1S" is the order's whole edge tape, 36 ft at $0.50, raised by $7.50 to the $25.50 minimum.
    sql("DELETE FROM kelvane.plywood WHERE plywood_type='3/4\"'");
    const auto invoiced = run_probe({ids, "invoice"});
    ASSERT_EQ(invoiced.code, 0) << invoiced.err;
    std::vector<std::string> plywood;
    for (const auto& row : invoiced.out_lines())
        if (row.rfind("plywood\t", 0) == 0)
            plywood.push_back(row);
    EXPECT_EQ(plywood, (std::vector<std::string>{
                           "plywood\t3 x 5/8\" plywood\t24\tsq ft\t$4.60\t/ sq ft\t$0.00\tEastern Maple\t$110.40",
                           "plywood\tplywood finish\t24\tsq ft\t$2.25\t/ sq ft\t$0.00\tClear Lacquer\t$54.00",
                           "plywood\tedge tape\t36\tlin. ft\t$0.50\t/ lin. ft\t$7.50\tminimum $25\t$25.50",
                       }))
        << invoiced.out;
}

// Miscellaneous items through the whole program: a save stores the lines again as they were, and the
// invoice prices each into one 'misc.' row: unit price × quantity, a cost typed without a unit price as
// the row's adjustment, and a negative amount as a discount.
TEST_F(KvProbe, SaveKeepsTheMiscItemsAndTheInvoicePricesEachIntoOneRow)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, comments, quantity, quantity_text, unit_price, "
        "unit_text, subtotal) SELECT " + ids + ", i.id, v.comments, v.quantity, v.quantity_text, v.unit_price::money, "
        "v.unit_text, v.subtotal::money FROM (VALUES (1, 'Soft-close hinge', 'left side', 4, 'hinges', '$6.50', "
        "'each', '$26.00'), (2, 'Rush order surcharge', '', 1, '', '$0.00', '', '$15.00'), (3, 'Colour match "
        "sample', '', 0, '', '$0.00', '', '-$20.00')) AS v(n, name, comments, quantity, quantity_text, unit_price, "
        "unit_text, subtotal) JOIN kelvane.misc_items i ON i.name=v.name ORDER BY v.n");
    const std::string lines = "SELECT string_agg(i.name || ':' || m.quantity || ':' || coalesce(m.quantity_text, '-') "
                              "|| ':' || m.unit_price || ':' || m.subtotal || ':' || coalesce(m.comments, '-'), ',' "
                              "ORDER BY m.id) FROM kelvane.misc_orders m JOIN kelvane.misc_items i ON "
                              "i.id=m.misc_items_id WHERE m.orders_id=" + ids;
    const std::string before = sql(lines);

    const auto saved = run_probe({ids, "save"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(sql(lines), before);

    const auto invoiced = run_probe({ids, "invoice"});
    ASSERT_EQ(invoiced.code, 0) << invoiced.err;
    std::vector<std::string> misc;
    for (const auto& line : invoiced.out_lines())
        if (line.rfind("misc.\t", 0) == 0)
            misc.push_back(line);
    const std::vector<std::string> expected = {
        "misc.\tSoft-close hinge\t4\thinges\t$6.50\teach\t$0.00\tleft side\t$26.00",
        "misc.\tRush order surcharge\t1\t\t$0.00\t\t$15.00\t\t$15.00",
        "misc.\tColour match sample\t0\t\t$0.00\t\t-$20.00\tdiscount\t-$20.00",
    };
    EXPECT_EQ(misc, expected) << invoiced.out;
    // None of them breaks the invoice's cost rule: (unit price + adjustment per unit) × quantity +
    // adjustment is the cost of every row with a quantity.
    EXPECT_EQ(sql("SELECT count(*) FROM kelvane.invoice_records r JOIN kelvane.invoices v ON v.id=r.invoices_id "
                  "WHERE v.orders_id=" + ids + " AND r.invoice_record_type='misc.' AND r.quantity > 0 AND "
                  "r.subtotal <> (r.unit_price + r.adjustment_per_unit) * r.quantity + r.adjustment"),
              "0");
}

namespace
{
    /// A page file with its comment block (who made it when, on which system) cut down to one line.
    std::string without_stamp(const std::string& page)
    {
        const auto start = page.find("<!-- \r\n");
        const auto end = page.find("-->\r\n", start);
        if (start == std::string::npos || end == std::string::npos)
            return page;
        return page.substr(0, start) + "<!-- stamp -->\r\n" + page.substr(end + 5);
    }

    std::string read_bytes(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        return bytes.toString().toStdString();
    }

    /// The names of the files in a folder, sorted.
    std::vector<std::string> file_names(const juce::File& folder)
    {
        std::vector<std::string> names;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
            names.push_back(file.getFileName().toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }
}

// An order without any product keeps its four order pages; the export also removes the files that an
// earlier export of the order left for pages that are empty now.
TEST_F(KvProbe, PagesOfAnOrderWithoutProductsAreTheOrderPagesOnly)
{
    auto& c = cluster();
    point_at(c);
    const auto id = insert_order(c, "NULL");
    const auto folder = home.getChildFile("pages");
    ASSERT_TRUE(folder.createDirectory());
    const auto stale = folder.getChildFile(std::to_string(id) + "-13_invoice_report.html");
    const auto other = folder.getChildFile("notes.txt");
    ASSERT_TRUE(stale.replaceWithText("old", false, false, "\n"));
    ASSERT_TRUE(other.replaceWithText("keep", false, false, "\n"));

    const auto run = run_probe({std::to_string(id), "pages", folder.getFullPathName().toStdString()});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto ids = std::to_string(id);
    const std::vector<std::string> kept = {ids + "-01_work_order.html", ids + "-02_confirmation_copy.html",
                                           ids + "-11_packing_slip.html", ids + "-12_invoice_copy.html"};
    EXPECT_EQ(run.out_lines(), kept);
    auto expected_files = kept;
    expected_files.push_back("notes.txt");
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(file_names(folder), expected_files);
    for (const auto& name : kept)
    {
        const auto text = read_bytes(folder.getChildFile(name));
        EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << name;
        EXPECT_NE(text.find("Square Footage Summary"), std::string::npos) << name;
    }

    // A page whose file cannot be written is a failure, not a page kept; the others are still written.
    const auto blocked = folder.getChildFile(kept[0]);
    ASSERT_TRUE(blocked.deleteFile());
    ASSERT_TRUE(blocked.getChildFile("in the way").create());
    const auto failed = run_probe({ids, "pages", folder.getFullPathName().toStdString()});
    EXPECT_EQ(failed.code, 1) << failed.err;
    EXPECT_EQ(failed.out_lines(), std::vector<std::string>(kept.begin() + 1, kept.end()));
    EXPECT_NE(failed.err.find("page files not written: 1"), std::string::npos) << failed.err;
}

// The customer's name, the order's comment and a moulding's name are the user's texts: on every page
// they are written as text, never as markup.
TEST_F(KvProbe, PagesWriteHostileTextsAsText)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = insert_priced_order(c, "standard");
    run_sql(c, "INSERT INTO kelvane.customers (name) VALUES ('<script>alert(1)</script>'); "
               "INSERT INTO kelvane.moulding (name) VALUES ('<b onmouseover=alert(2)>Cove</b>'); "
               "UPDATE kelvane.orders SET comments='<img src=x onerror=alert(3)>', normal_moulding_id=(SELECT id FROM "
               "kelvane.moulding WHERE name LIKE '<b%'), customers_id=(SELECT id FROM kelvane.customers WHERE name "
               "LIKE '<script%') WHERE id=" + ids);
    const auto folder = home.getChildFile("pages");
    const auto run = run_probe({ids, "pages", folder.getFullPathName().toStdString()});
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_GE(run.out_lines().size(), 7u) << run.out;
    for (const auto& name : run.out_lines())
    {
        if (name.find(".csv") != std::string::npos)
            continue;
        const auto text = read_bytes(folder.getChildFile(name));
        for (const char* raw : {"<script>alert", "<b onmouseover", "<img src=x"})
            EXPECT_EQ(text.find(raw), std::string::npos) << name << ": " << raw;
        EXPECT_NE(text.find("&lt;img src=x onerror=alert(3)&gt;"), std::string::npos) << name;
        EXPECT_NE(text.find("&lt;b onmouseover=alert(2)&gt;Cove&lt;/b&gt; moulding"), std::string::npos) << name;
    }
    const auto frame_page = read_bytes(folder.getChildFile(ids + "-03_frame_cut_list.html"));
    EXPECT_NE(frame_page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

// The pages of one fixed order (doors, drawers, every other product line, misc items, an invoice, a
// linked order), compared with the files kept in expected_pages. With KV_UPDATE_EXPECTED_PAGES=1 in the
// environment the test writes those files instead, for a change of the pages that is meant.
TEST_F(KvProbe, PagesOfAFixedOrderAreTheExpectedFiles)
{
    auto& c = cluster();
    point_at(c);
    run_sql(c, "SELECT setval(pg_get_serial_sequence('kelvane.orders', 'id'), 51050)");
    const auto ids = insert_fixed_order(c);
    ASSERT_EQ(ids, "51051");

    const auto folder = home.getChildFile("pages");
    const auto run = run_probe({ids, "pages", folder.getFullPathName().toStdString()});
    ASSERT_EQ(run.code, 0) << run.err;
    // Every page has content.
    EXPECT_EQ(run.out_lines(),
              (std::vector<std::string>{
                  ids + "-01_work_order.html", ids + "-02_confirmation_copy.html", ids + "-03_frame_cut_list.html",
                  ids + "-04_panel_cut_list.html", ids + "-05_assembly_list.html", ids + "-06_solid_cut_list.html",
                  ids + "-07_plywood_cut_list.html", ids + "-08_dovetail_drawer_box_cut_list.html",
                  ids + "-09_butcher_block_cut_list.html", ids + "-10_miscellaneous_items.html",
                  ids + "-11_packing_slip.html", ids + "-12_invoice_copy.html", ids + "-13_invoice_report.html",
                  ids + "-14_chopsaw_fcl.csv"}));

    const juce::File expected_folder(EXPECTED_PAGES_DIR);
    const bool update = std::getenv("KV_UPDATE_EXPECTED_PAGES") != nullptr;
    if (update)
    {
        expected_folder.deleteRecursively();
        ASSERT_TRUE(expected_folder.createDirectory());
    }
    for (const auto& name : run.out_lines())
    {
        const auto page = without_stamp(read_bytes(folder.getChildFile(name)));
        const auto expected = expected_folder.getChildFile(name);
        if (update)
        {
            ASSERT_TRUE(expected.replaceWithData(page.data(), page.size()));
        }
        EXPECT_EQ(page, read_bytes(expected)) << name;
    }
    EXPECT_EQ(file_names(expected_folder), run.out_lines());
}

namespace
{
    using KVTest::without_blanks;

    /// An order page rendered and read back: the shop's sheet leaves 12 mm on every side.
    KVTest::PrintedPage print_page(const juce::File& html)
    {
        return KVTest::print_page(html, 12);
    }
}

// The pages as the printer gets them show what was typed, whole: a 10,000-character purchase order, a
// long ship-to and a long comment wrap inside their places and push nothing off the page, every label
// stands inside the printable area, units and names are written as the program writes them on screen,
// numbers as typed.
TEST_F(KvProbe, PrintedPagesShowEveryTextWholeAndAsTyped)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = insert_fixed_order(c);
    // Each long text is one character repeated that the page shows nowhere else: the page shows all of
    // a text when it shows that character as often as the text holds it.
    const std::string purchase_order(10000, '~');
    const std::string ship_to(600, '^');
    const std::string comment(2000, '`');
    const auto shown = [](const std::string& text, char ch) { return std::count(text.begin(), text.end(), ch); };
    run_sql(c, "UPDATE kelvane.orders SET purchase_order='" + purchase_order + "', ship_to='" + ship_to
                   + "', comments='" + comment + "', measurements='display metric' WHERE id=" + ids);
    // Invoiced again: the rows describe the sizes in millimetres now.
    ASSERT_EQ(run_probe({ids, "invoice"}).code, 0);
    const auto folder = home.getChildFile("pages");
    ASSERT_EQ(run_probe({ids, "pages", folder.getFullPathName().toStdString()}).code, 0);

    const auto work_order = print_page(folder.getChildFile(ids + "-01_work_order.html"));
    EXPECT_TRUE(work_order.words_off_the_area.empty()) << ::testing::PrintToString(work_order.words_off_the_area);
    EXPECT_EQ(shown(work_order.text, '~'), 10000) << work_order.text;
    EXPECT_EQ(shown(work_order.text, '^'), 600) << work_order.text;
    EXPECT_EQ(shown(work_order.text, '`'), 2000) << work_order.text;
    for (const auto& whole : {std::string("Ourtruck"), std::string("Net30"), std::string("MonNov02"), "workorder#" + ids})
        EXPECT_NE(work_order.text.find(whole), std::string::npos) << whole << "\n" << work_order.text;
    // The misc item in the comment box: its quantity as typed.
    EXPECT_NE(work_order.text.find("4hinges×Soft-closehinge:leftside"), std::string::npos) << work_order.text;

    const auto report = print_page(folder.getChildFile(ids + "-13_invoice_report.html"));
    EXPECT_TRUE(report.words_off_the_area.empty()) << ::testing::PrintToString(report.words_off_the_area);
    EXPECT_NE(report.text.find("Soldto:"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("Shipto:"), std::string::npos) << report.text;
    // The purchase order below the invoice, the ship-to block above it.
    EXPECT_EQ(shown(report.text, '~'), 10000) << report.text;
    EXPECT_EQ(shown(report.text, '^'), 600) << report.text;
    // Each row's description as stored (and shown on the invoice tab), its " x " written as " × ".
    pqxx::connection connection(c.get("CONNINFO"));
    pqxx::work work(connection);
    const auto rows = work.exec("SELECT r.description FROM kelvane.invoice_records r JOIN kelvane.invoices i ON "
                                "i.id=r.invoices_id WHERE i.orders_id=" + ids + " AND r.description LIKE '% mm%'");
    EXPECT_GE(rows.size(), 2u);
    for (const auto& row : rows)
    {
        auto description = row[0].as<std::string>();
        for (auto at = description.find(" x "); at != std::string::npos; at = description.find(" x ", at))
            description.replace(at, 3, " × ");
        description = without_blanks(description);
        EXPECT_NE(report.text.find(description), std::string::npos) << description << "\n" << report.text;
    }
}

// A long text without a blank in a table of a printed page breaks inside its cell: every character of it
// is printed and nothing stands outside the printable area, on every page type with such a table (the
// order pages share one writer, the cut lists and lists theirs, the invoice report its table of rows);
// the customer's name and a misc line's comment, outside the tables, wrap as well.
TEST_F(KvProbe, PrintedTablesBreakLongTextsInsideThePage)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = insert_fixed_order(c);
    // Each text is one letter repeated that the pages show nowhere else.
    struct LongText
    {
        std::string letter;
        int length;
        std::string sql;
    };
    const std::vector<LongText> texts = {
        {"Ж", 3000, "UPDATE kelvane.door_details SET detail_comment=repeat('Ж', 3000) WHERE sample AND doors_id IN "
                    "(SELECT d.id FROM kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id WHERE "
                    "o.orders_id=" + ids + ")"},
        {"Ω", 1000, "UPDATE kelvane.solid_details SET detail_comment=repeat('Ω', 1000) WHERE solid_id IN (SELECT s.id "
                    "FROM kelvane.solid s JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id WHERE o.orders_id="
                    + ids + ")"},
        {"Λ", 1000, "INSERT INTO kelvane.plywood_details (plywood_id, detail_comment) SELECT p.id, repeat('Λ', 1000) "
                    "FROM kelvane.plywood p JOIN kelvane.plywood_orders o ON o.id=p.plywood_orders_id WHERE "
                    "o.orders_id=" + ids},
        {"Φ", 1000, "INSERT INTO kelvane.box_details (boxes_id, detail_comment) SELECT b.id, repeat('Φ', 1000) FROM "
                    "kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id WHERE o.orders_id=" + ids},
        {"Ψ", 1000, "UPDATE kelvane.butcher_block_details SET detail_comment=repeat('Ψ', 1000) WHERE butcher_blocks_id "
                    "IN (SELECT b.id FROM kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON "
                    "o.id=b.butcher_block_orders_id WHERE o.orders_id=" + ids + ")"},
        // Texts outside the tables: the customer's name above the lists and in the invoice's sold-to block,
        // and the misc line's comment in the list of misc items.
        {"Ч", 1000, "UPDATE kelvane.customers SET name=repeat('Ч', 1000) WHERE id=(SELECT customers_id FROM "
                    "kelvane.orders WHERE id=" + ids + ")"},
        {"Щ", 1000, "UPDATE kelvane.misc_orders SET comments=repeat('Щ', 1000) WHERE orders_id=" + ids},
        // The invoice's row of the misc item as edited by hand: a long note, description, quantity and unit.
        {"Л", 3000, "UPDATE kelvane.invoice_records SET additional_notes=repeat('Л', 3000), manual_edit=true WHERE "
                    "invoice_record_type='misc.' AND invoices_id=(SELECT id FROM kelvane.invoices WHERE orders_id="
                    + ids + ")"},
        {"Д", 1000, "UPDATE kelvane.invoice_records SET description=repeat('Д', 1000) WHERE invoice_record_type='misc.' "
                    "AND invoices_id=(SELECT id FROM kelvane.invoices WHERE orders_id=" + ids + ")"},
        {"Ю", 300, "UPDATE kelvane.invoice_records SET quantity_text=repeat('Ю', 300) WHERE invoice_record_type='misc.' "
                   "AND invoices_id=(SELECT id FROM kelvane.invoices WHERE orders_id=" + ids + ")"},
        {"Я", 300, "UPDATE kelvane.invoice_records SET unit_text=repeat('Я', 300) WHERE invoice_record_type='misc.' "
                   "AND invoices_id=(SELECT id FROM kelvane.invoices WHERE orders_id=" + ids + ")"},
    };
    for (const auto& text : texts)
        run_sql(c, text.sql);
    const auto folder = home.getChildFile("pages");
    ASSERT_EQ(run_probe({ids, "pages", folder.getFullPathName().toStdString()}).code, 0);

    // Each page with a table that holds one of the texts, the letters of the texts it shows and how often
    // it shows each (the frame cut list writes the door's comment under each of its three parts).
    const std::vector<std::pair<std::string, std::map<std::string, int>>> pages = {
        {"01_work_order", {{"Ж", 1}, {"Ω", 1}, {"Λ", 1}, {"Φ", 1}, {"Ψ", 1}, {"Щ", 1}}},
        {"03_frame_cut_list", {{"Ж", 3}, {"Ч", 1}}},
        {"04_panel_cut_list", {{"Ж", 1}, {"Ω", 1}, {"Λ", 1}, {"Ч", 1}}},
        {"05_assembly_list", {{"Ж", 1}, {"Ч", 1}}},
        {"06_solid_cut_list", {{"Ω", 1}, {"Ч", 1}}},
        {"07_plywood_cut_list", {{"Λ", 1}, {"Ч", 1}}},
        {"09_butcher_block_cut_list", {{"Ψ", 1}, {"Ч", 1}}},
        {"10_miscellaneous_items", {{"Щ", 1}, {"Ч", 1}}},
        {"13_invoice_report", {{"Л", 1}, {"Д", 1}, {"Ю", 1}, {"Я", 1}, {"Ч", 1}}},
    };
    for (const auto& [name, letters] : pages)
    {
        const auto page = print_page(folder.getChildFile(ids + "-" + name + ".html"));
        EXPECT_TRUE(page.words_off_the_area.empty()) << name << ": " << ::testing::PrintToString(page.words_off_the_area);
        for (const auto& [letter, times] : letters)
        {
            const auto text = std::find_if(texts.begin(), texts.end(), [&letter = letter](const LongText& t) {
                return t.letter == letter;
            });
            ASSERT_NE(text, texts.end());
            EXPECT_EQ(KVTest::count_of(page.text, letter), times * text->length) << name << " " << letter;
        }
    }
}

namespace
{
    /// An order of the shop's contractor in Red Oak, lacquered, with the Shaker frame and the raised panel
    /// (so that every product line can be priced); its id.
    std::string insert_pricable_order(KVTest::PrivateCluster& c)
    {
        pqxx::connection connection(c.get("CONNINFO"));
        pqxx::work work(connection);
        const auto ids =
            work.exec1("INSERT INTO kelvane.orders (created, customers_id, wood_types_id, finish_types_id, "
                       "frame_profiles_id, panel_profiles_id) VALUES (NOW(), (SELECT id FROM kelvane.customers WHERE "
                       "name='Contractor PST'), (SELECT id FROM kelvane.wood_types WHERE name='Red Oak'), (SELECT id "
                       "FROM kelvane.finish_types WHERE name='Clear Lacquer'), (SELECT id FROM kelvane.profiles WHERE "
                       "type='frame' AND name='Shaker'), (SELECT id FROM kelvane.profiles WHERE type='panel' AND "
                       "name='Raised Panel')) RETURNING id")[0]
                .as<std::string>();
        work.commit();
        return ids;
    }

    /// The statement that stores one line of a product line for order `ids`, with `size` (an SQL
    /// double) as one of its lengths.
    struct ProductLine
    {
        const char* tab;
        std::string (*insert)(const std::string& ids, const std::string& size);
        /// The order's lines of this product as text, to compare before and after.
        std::string (*lines)(const std::string& ids);
    };

    const ProductLine product_lines[] = {
        {"doors",
         [](const std::string& ids, const std::string& size) {
             return "WITH o AS (INSERT INTO kelvane.door_orders (orders_id, shapes_id) VALUES (" + ids
                    + ", (SELECT id FROM kelvane.door_shapes WHERE name='Arch')) RETURNING id) INSERT INTO "
                      "kelvane.doors (door_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, 500, "
                    + size + " FROM o";
         },
         [](const std::string& ids) {
             return "SELECT string_agg(d.quantity || ':' || d.height_mm || 'x' || d.width_mm, ',' ORDER BY d.id) FROM "
                    "kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id WHERE o.orders_id=" + ids;
         }},
        {"drawers",
         [](const std::string& ids, const std::string& size) {
             return "WITH o AS (INSERT INTO kelvane.drawer_orders (orders_id, shapes_id) VALUES (" + ids
                    + ", (SELECT id FROM kelvane.drawer_shapes WHERE name='Flat Panel')) RETURNING id) INSERT INTO "
                      "kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, "
                    + size + ", 450 FROM o";
         },
         [](const std::string& ids) {
             return "SELECT string_agg(d.quantity || ':' || d.height_mm || 'x' || d.width_mm, ',' ORDER BY d.id) FROM "
                    "kelvane.drawers d JOIN kelvane.drawer_orders o ON o.id=d.drawer_orders_id WHERE o.orders_id="
                    + ids;
         }},
        {"solid",
         [](const std::string& ids, const std::string& size) {
             return "WITH o AS (INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + ids
                    + ") RETURNING id) INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, "
                      "length_mm) SELECT o.id, '3/4\"', 1, 88.9, " + size + " FROM o";
         },
         [](const std::string& ids) {
             return "SELECT string_agg(s.quantity || ':' || s.width_mm || 'x' || s.length_mm, ',' ORDER BY s.id) FROM "
                    "kelvane.solid s JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id WHERE o.orders_id=" + ids;
         }},
        {"plywood",
         [](const std::string& ids, const std::string& size) {
             return "WITH o AS (INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + ids
                    + ") RETURNING id) INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, "
                      "width_mm, length_mm) SELECT o.id, '3/4\"', 1, " + size + ", 609.6 FROM o";
         },
         [](const std::string& ids) {
             return "SELECT string_agg(p.quantity || ':' || p.width_mm || 'x' || p.length_mm, ',' ORDER BY p.id) FROM "
                    "kelvane.plywood p JOIN kelvane.plywood_orders o ON o.id=p.plywood_orders_id WHERE o.orders_id="
                    + ids;
         }},
        {"dtdb",
         [](const std::string& ids, const std::string& size) {
             return "WITH o AS (INSERT INTO kelvane.box_orders (orders_id) VALUES (" + ids
                    + ") RETURNING id) INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, "
                      "width_mm) SELECT o.id, 1, 107.95, 457.2, " + size + " FROM o";
         },
         [](const std::string& ids) {
             return "SELECT string_agg(b.quantity || ':' || b.height_mm || 'x' || b.depth_mm || 'x' || b.width_mm, ',' "
                    "ORDER BY b.id) FROM kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id WHERE "
                    "o.orders_id=" + ids;
         }},
        {"b. blocks",
         [](const std::string& ids, const std::string& size) {
             return "WITH o AS (INSERT INTO kelvane.butcher_block_orders (orders_id, thickness_mm) VALUES (" + ids
                    + ", 31.75) RETURNING id) INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, "
                      "width_mm, length_mm) SELECT o.id, 1, 609.6, " + size + " FROM o";
         },
         [](const std::string& ids) {
             return "SELECT string_agg(b.quantity || ':' || b.width_mm || 'x' || b.length_mm, ',' ORDER BY b.id) FROM "
                    "kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON o.id=b.butcher_block_orders_id "
                    "WHERE o.orders_id=" + ids;
         }},
    };
}

// Lines stored outside the typing limits (by an import or an older version) load, and a save writes
// them back as they were, next to the lines within the limits; so it does with lines of a group whose
// stored size no line may be typed in (a dtdb 5 mm high, a drawer group without a height). Neither the
// add-row action (the next keys go to the new row, not into a stored line) nor the erase action (which
// takes the half-typed line only) touches them.
TEST_F(KvProbe, SaveWritesBackStoredLinesOutsideTheTypingLimits)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = insert_pricable_order(c);
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    sql("WITH o AS (INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
        "INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) "
        "SELECT o.id, '3/4\"', q, 609.6, l FROM o, (VALUES (2, 609.6), (1, 4000), (12000, 700)) v(q, l)");
    // Two doors too wide above four within the limits, in one group; a door is stored one a piece.
    sql("WITH o AS (INSERT INTO kelvane.door_orders (orders_id, shapes_id) VALUES (" + ids
        + ", (SELECT id FROM kelvane.door_shapes WHERE name='Square')) RETURNING id) INSERT INTO "
          "kelvane.doors (door_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, 762, w FROM o, "
          "(VALUES (2, 4000), (4, 381)) v(q, w), generate_series(1, q)");
    // One stored row per drawer: a width outside the limits, one within, a group too high and one
    // without a height.
    sql("WITH o AS (INSERT INTO kelvane.drawer_orders (orders_id, shapes_id) VALUES (" + ids
        + ", (SELECT id FROM kelvane.drawer_shapes WHERE name='Flat Panel')) RETURNING id) INSERT INTO "
          "kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, h, w FROM o, "
          "(VALUES (152.4, 4000), (152.4, 450), (5000, 254), (0, 254)) v(h, w)");
    sql("WITH o AS (INSERT INTO kelvane.box_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
        "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) "
        "SELECT o.id, q, h, d, w FROM o, (VALUES (1, 107.95, 5000, 361.95), (12000, 107.95, 457.2, 361.95), "
        "(2, 5, 300, 400)) v(q, h, d, w)");
    sql("WITH o AS (INSERT INTO kelvane.butcher_block_orders (orders_id, thickness_mm) VALUES (" + ids
        + ", 31.75) RETURNING id) INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, "
          "length_mm) SELECT o.id, 12000, 609.6, 1219.2 FROM o");
    sql("WITH o AS (INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
        "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) "
        "SELECT o.id, '3/4\"', 1, 88.9, 4000 FROM o");
    // Each product's lines as a set: a save writes them back in its tab's order.
    const auto stored = [&] {
        std::vector<std::vector<std::string>> products;
        for (const auto& product : product_lines)
        {
            std::vector<std::string> parts;
            std::istringstream in(sql(product.lines(ids)));
            for (std::string part; std::getline(in, part, ',');)
                parts.push_back(part);
            std::sort(parts.begin(), parts.end());
            products.push_back(parts);
        }
        return products;
    };
    const auto before = stored();
    using Lines = std::vector<std::string>;
    EXPECT_EQ(before, (std::vector<Lines>{{"1:762x381", "1:762x381", "1:762x381", "1:762x381", "1:762x4000", "1:762x4000"},
                                          {"1:0x254", "1:152.4x4000", "1:152.4x450", "1:5000x254"},
                                          {"1:88.9x4000"},
                                          {"12000:609.6x700", "1:609.6x4000", "2:609.6x609.6"},
                                          {"12000:107.95x457.2x361.95", "1:107.95x5000x361.95", "2:5x300x400"},
                                          {"12000:609.6x1219.2"}}));

    const auto saved = run_probe({ids, "save", "2"});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.out_lines(), (std::vector<std::string>{"save 1: saved order #" + ids, "save 2: saved order #" + ids}));
    EXPECT_EQ(saved.err.find("box: Order not saved"), std::string::npos) << saved.err;
    EXPECT_EQ(stored(), before);

    // In every group CTRL+W, "7" typed where it puts the keyboard, CTRL+E: the half-typed line is
    // erased, so that the save goes through; the stored lines stay as they were.
    const auto erased = run_probe({ids, "add-erase"});
    ASSERT_EQ(erased.code, 0) << erased.err;
    EXPECT_EQ(erased.out_lines(), std::vector<std::string>{"save 1: saved order #" + ids});
    EXPECT_EQ(erased.err.find("box: Order not saved"), std::string::npos) << erased.err;
    EXPECT_EQ(stored(), before);
}

namespace
{
    /// What a run over several orders wrote for order `ids`: the lines from its line `<marker><ids>`
    /// up to the next line that begins with `marker`.
    std::vector<std::string> order_part(const std::string& text, const std::string& marker, const std::string& ids)
    {
        std::vector<std::string> part;
        bool inside = false;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
        {
            if (line.rfind(marker, 0) == 0)
                inside = line == marker + ids;
            else if (inside)
                part.push_back(line);
        }
        return part;
    }

    /// The boxes among `lines`, as kvprobe writes them: "<title>: <text>".
    std::vector<std::string> boxes_in(const std::vector<std::string>& lines)
    {
        std::vector<std::string> boxes;
        for (const auto& line : lines)
            if (line.rfind("box: ", 0) == 0)
                boxes.push_back(line.substr(5));
        return boxes;
    }
}

// A stored size that is not finite or longer than pricing takes loads, but the invoice generation
// refuses the order in a box naming the line and keeps the old invoice, and a save refuses the order
// naming the line. Each probe run takes the orders of every case in turn.
TEST_F(KvProbe, SizesThatCannotBePricedStopTheInvoiceAndTheSaveOfEveryProductLine)
{
    auto& c = cluster();
    point_at(c);
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    const auto invoice = [&sql](const std::string& ids) {
        return sql("SELECT string_agg(id::text, ',') || '/' || (SELECT count(*) FROM kelvane.invoice_records r "
                   "JOIN kelvane.invoices i ON i.id=r.invoices_id WHERE i.orders_id=" + ids
                   + ") FROM kelvane.invoices WHERE orders_id=" + ids);
    };
    struct Case
    {
        const ProductLine& product;
        std::string size, ids, invoice_before, lines_before;
    };
    std::vector<Case> cases;
    std::string all_ids;
    for (const auto& product : product_lines)
        for (const std::string size : {"1e11", "'Infinity'", "'NaN'"})
        {
            cases.push_back({product, size, insert_pricable_order(c), {}, {}});
            all_ids += (all_ids.empty() ? "" : ",") + cases.back().ids;
        }
    const auto first = run_probe({all_ids, "invoice"});
    ASSERT_EQ(first.code, 0) << first.err;
    for (auto& one : cases)
    {
        one.invoice_before = invoice(one.ids);
        ASSERT_NE(one.invoice_before, "") << one.product.tab << " " << one.size;
        sql(one.product.insert(one.ids, one.size));
        one.lines_before = sql(one.product.lines(one.ids));
    }

    const auto invoiced = run_probe({all_ids, "invoice"});
    EXPECT_EQ(invoiced.code, 1) << invoiced.err;
    const auto saved = run_probe({all_ids, "save"});
    EXPECT_EQ(saved.code, 1) << saved.err;
    const auto names_the_line = [](const std::string& box, const std::string& title, const std::string& tab) {
        const std::string start = title + ": " + tab + ", ", end = " cannot be priced.";
        return box.rfind(start, 0) == 0 && box.find(" group: line 1: the size ", start.size()) != std::string::npos
               && box.size() > end.size() && box.compare(box.size() - end.size(), end.size(), end) == 0;
    };
    for (const auto& one : cases)
    {
        const std::string what = std::string(one.product.tab) + " " + one.size;
        const auto invoice_boxes = boxes_in(order_part(invoiced.err, "kvprobe: order #", one.ids));
        ASSERT_EQ(invoice_boxes.size(), 1U) << what << "\n" << invoiced.err;
        EXPECT_TRUE(names_the_line(invoice_boxes[0], "Invoice not created for order #" + one.ids, one.product.tab))
            << what << "\n" << invoice_boxes[0];
        EXPECT_EQ(invoice(one.ids), one.invoice_before) << what << ": the old invoice stays";

        EXPECT_EQ(order_part(saved.out, "order #", one.ids), std::vector<std::string>{"save 1: failed"}) << what;
        const auto save_boxes = boxes_in(order_part(saved.err, "kvprobe: order #", one.ids));
        ASSERT_EQ(save_boxes.size(), 1U) << what << "\n" << saved.err;
        EXPECT_TRUE(names_the_line(save_boxes[0], "Order not saved", one.product.tab)) << what << "\n" << save_boxes[0];
        EXPECT_EQ(sql(one.product.lines(one.ids)), one.lines_before) << what << ": nothing written";
        EXPECT_EQ(sql("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id=" + one.ids), "0")
            << what;
    }
}

namespace
{
    /// Lines of one product stored for an order.
    struct StoredLines
    {
        const char* tab;
        /// The statement that stores them for order `ids`: one line per element of `quantities` (an SQL
        /// integer array), in its order, each with the length at the same place of `lengths` (an SQL
        /// double array; the width of a door, drawer or dtdb, the length of the others) and the
        /// product's other sizes.
        std::function<std::string(const std::string& ids, const std::string& quantities, const std::string& lengths)> insert;
        /// The order's lines of the product, every column but the ids and with the custom details of
        /// a door or drawer, each as text, sorted: the same after a save that writes them back.
        std::function<std::string(const std::string& ids)> lines;
    };

    std::string each_line(const std::string& quantities, const std::string& lengths)
    {
        return "unnest(" + quantities + "::integer[], " + lengths + "::float8[]) WITH ORDINALITY v(q, l, n)";
    }

    std::string sorted_lines(const std::string& table, const std::string& header_table, const std::string& header_id,
                             const std::string& ids, const std::string& details = "")
    {
        return "SELECT string_agg(t, ' | ' ORDER BY t) FROM (SELECT (to_jsonb(p) - 'id' - '" + header_id
               + "' - 'rails_and_stiles_id')::text"
               + (details.empty() ? std::string()
                                  : " || ' ' || COALESCE((SELECT (to_jsonb(d) - 'id' - '" + table + "_id')::text FROM kelvane."
                                        + details + " d WHERE d." + table + "_id=p.id), 'none')")
               + " AS t FROM kelvane." + table + " p JOIN kelvane." + header_table + " o ON o.id=p." + header_id
               + " WHERE o.orders_id=" + ids + ") lines";
    }

    std::string door_insert(const std::string& kind, const std::string& shape, const std::string& ids,
                            const std::string& quantities, const std::string& lengths, const std::string& height,
                            bool details)
    {
        const std::string pieces = "WITH o AS (INSERT INTO kelvane." + kind + "_orders (orders_id, shapes_id) VALUES ("
                                   + ids + ", (SELECT id FROM kelvane." + kind + "_shapes WHERE name='" + shape
                                   + "')) RETURNING id), p AS (INSERT INTO kelvane." + kind + "s (" + kind
                                   + "_orders_id, quantity, height_mm, width_mm) SELECT o.id, q, " + height + ", l FROM o, "
                                   + each_line(quantities, lengths) + " ORDER BY n RETURNING id) ";
        if (!details)
            return pieces + "SELECT count(*) FROM p";
        return pieces + "INSERT INTO kelvane." + kind + "_details (" + kind + "s_id, vertical_panels, detail_comment) "
               + "SELECT id, 2, 'two panels' FROM p";
    }

    const StoredLines doors = {
        "doors",
        [](const std::string& ids, const std::string& quantities, const std::string& lengths) {
            return door_insert("door", "Square", ids, quantities, lengths, "762", false);
        },
        [](const std::string& ids) { return sorted_lines("doors", "door_orders", "door_orders_id", ids, "door_details"); }};
    const StoredLines detailed_doors = {
        "doors",
        [](const std::string& ids, const std::string& quantities, const std::string& lengths) {
            return door_insert("door", "Square", ids, quantities, lengths, "762", true);
        },
        doors.lines};
    const StoredLines drawers = {
        "drawers",
        [](const std::string& ids, const std::string& quantities, const std::string& lengths) {
            return door_insert("drawer", "Flat Panel", ids, quantities, lengths, "152.4", false);
        },
        [](const std::string& ids) {
            return sorted_lines("drawers", "drawer_orders", "drawer_orders_id", ids, "drawer_details");
        }};
    /// 3/4" lines of solid or plywood (`table`), `width` mm wide.
    const auto sheet_lines = [](const std::string& table, const char* tab, const std::string& width) {
        return StoredLines{
            tab,
            [table, width](const std::string& ids, const std::string& quantities, const std::string& lengths) {
                return "WITH o AS (INSERT INTO kelvane." + table + "_orders (orders_id) VALUES (" + ids
                       + ") RETURNING id) INSERT INTO kelvane." + table + " (" + table + "_orders_id, " + table
                       + "_type, quantity, width_mm, length_mm) SELECT o.id, '3/4\"', q, " + width + ", l FROM o, "
                       + each_line(quantities, lengths) + " ORDER BY n";
            },
            [table](const std::string& ids) { return sorted_lines(table, table + "_orders", table + "_orders_id", ids); }};
    };
    const StoredLines solids = sheet_lines("solid", "solid", "88.9");
    const StoredLines plywood = sheet_lines("plywood", "plywood", "609.6");
    const StoredLines boxes = {
        "dtdb",
        [](const std::string& ids, const std::string& quantities, const std::string& lengths) {
            return "WITH o AS (INSERT INTO kelvane.box_orders (orders_id) VALUES (" + ids
                   + ") RETURNING id) INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) "
                     "SELECT o.id, q, 107.95, 457.2, l FROM o, " + each_line(quantities, lengths) + " ORDER BY n";
        },
        [](const std::string& ids) { return sorted_lines("boxes", "box_orders", "box_orders_id", ids); }};
    const StoredLines butcher_blocks = {
        "b. blocks",
        [](const std::string& ids, const std::string& quantities, const std::string& lengths) {
            return "WITH o AS (INSERT INTO kelvane.butcher_block_orders (orders_id, thickness_mm) VALUES (" + ids
                   + ", 31.75) RETURNING id) INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, "
                     "width_mm, length_mm) SELECT o.id, q, 609.6, l FROM o, " + each_line(quantities, lengths)
                   + " ORDER BY n";
        },
        [](const std::string& ids) {
            return sorted_lines("butcher_blocks", "butcher_block_orders", "butcher_block_orders_id", ids);
        }};

    /// A case of stored lines: the product, its lines' quantities and lengths (SQL arrays), the order.
    struct StoredCase
    {
        const StoredLines& product;
        std::string quantities, lengths;
        std::string ids = {}, before = {};

        std::string what() const { return std::string(product.tab) + " " + quantities + " " + lengths; }
    };

    /// The boxes a run over several orders showed for order `ids`, but for the shift recommendations a
    /// save may give (they depend on the day and the shop's load, and refuse nothing).
    std::vector<std::string> boxes_but_schedule_advice(const std::string& err, const std::string& ids)
    {
        std::vector<std::string> boxes;
        for (const auto& box : boxes_in(order_part(err, "kvprobe: order #", ids)))
            if (box.rfind("Recommended schedule changes for order #" + ids + "!", 0) != 0)
                boxes.push_back(box);
        return boxes;
    }
}

// A line stored with a quantity of 0 or below (by an import or an older version) is a stored line like
// any other: a save writes it back as it was, on every product line. Doors and drawers, which a save
// otherwise writes one piece a row, go back as their stored pieces were, custom details included,
// also when equal pieces loaded as one row. Each case is an order of its own; one probe run saves
// them all.
TEST_F(KvProbe, SaveWritesBackLinesStoredWithAQuantityOfZeroOrBelow)
{
    auto& c = cluster();
    // A save here leaves the lines to the save alone: no invoice prices them after it.
    point_at(c, "", {{"InvoiceOnSave", "0"}});
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    const std::string one = "'{381}'", two = "'{381,381}'";
    std::vector<StoredCase> cases = {
        {doors, "'{0}'", one},          {doors, "'{-2}'", one},  {doors, "'{0,0}'", two},    {doors, "'{-2,1}'", two},
        {detailed_doors, "'{0}'", one}, {drawers, "'{0}'", one}, {drawers, "'{-2}'", one},   {solids, "'{0}'", one},
        {solids, "'{-2}'", one},        {plywood, "'{0}'", one}, {boxes, "'{0}'", one},      {butcher_blocks, "'{-2}'", one},
    };
    std::string all_ids;
    for (auto& one_case : cases)
    {
        one_case.ids = insert_pricable_order(c);
        all_ids += (all_ids.empty() ? "" : ",") + one_case.ids;
        sql(one_case.product.insert(one_case.ids, one_case.quantities, one_case.lengths));
        one_case.before = sql(one_case.product.lines(one_case.ids));
        ASSERT_NE(one_case.before, "") << one_case.what();
    }

    const auto saved = run_probe({all_ids, "save"});
    EXPECT_EQ(saved.code, 0) << saved.err;
    for (const auto& one_case : cases)
    {
        EXPECT_EQ(order_part(saved.out, "order #", one_case.ids),
                  std::vector<std::string>{"save 1: saved order #" + one_case.ids})
            << one_case.what();
        EXPECT_EQ(boxes_but_schedule_advice(saved.err, one_case.ids), std::vector<std::string>{}) << one_case.what();
        EXPECT_EQ(sql(one_case.product.lines(one_case.ids)), one_case.before) << one_case.what();
    }
}

// Two equal lines whose quantities add up beyond what a quantity holds (1 and 2147483647) load as two
// rows, never as one of a wrapped-around quantity. With a third line of -1 the order's piece count of
// the product holds the sum: a save writes the three lines back as they were, and the invoice prices
// them. Without it the piece count cannot hold the sum: the save and the invoice are refused in a box
// that names the line, the lines stay as stored and the old invoice stays. (An order whose doors or
// drawers add up beyond the piece count does not open at all.)
TEST_F(KvProbe, QuantitiesBeyondTheRangeLoadApartAndStopTheSaveAndInvoiceOnlyBeyondThePieceCount)
{
    auto& c = cluster();
    // A save here leaves the lines to the save alone: no invoice prices them after it.
    point_at(c, "", {{"InvoiceOnSave", "0"}});
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    const auto invoice = [&sql](const std::string& ids) {
        return sql("SELECT string_agg(id::text, ',') || '/' || (SELECT count(*) FROM kelvane.invoice_records r "
                   "JOIN kelvane.invoices i ON i.id=r.invoices_id WHERE i.orders_id=" + ids
                   + ") FROM kelvane.invoices WHERE orders_id=" + ids);
    };
    const std::string apart = "'{1,2147483647,-1}'", apart_lengths = "'{381,381,300}'";
    std::vector<StoredCase> kept = {
        {doors, apart, apart_lengths},  {drawers, apart, apart_lengths}, {solids, apart, apart_lengths},
        {plywood, apart, apart_lengths}, {boxes, apart, apart_lengths},   {butcher_blocks, apart, apart_lengths},
    };
    struct Refused
    {
        StoredCase stored;
        /// The second line's quantity and how the box ends.
        std::string second, ending;
        std::string invoice_before = {};
    };
    const std::string two = "'{381,381}'", above = " to more than 2147483647.";
    std::vector<Refused> refused = {
        {{solids, "'{1,2147483647}'", two}, "2147483647", above},
        {{plywood, "'{1,2147483647}'", two}, "2147483647", above},
        {{boxes, "'{1,2147483647}'", two}, "2147483647", above},
        {{butcher_blocks, "'{1,2147483647}'", two}, "2147483647", above},
        {{butcher_blocks, "'{-1,-2147483648}'", two}, "-2147483648", " to less than -2147483648."},
    };
    std::string all_ids;
    for (auto& one : kept)
    {
        one.ids = insert_pricable_order(c);
        all_ids += (all_ids.empty() ? "" : ",") + one.ids;
    }
    for (auto& one : refused)
    {
        one.stored.ids = insert_pricable_order(c);
        all_ids += "," + one.stored.ids;
    }
    const auto first = run_probe({all_ids, "invoice"});
    ASSERT_EQ(first.code, 0) << first.err;
    for (auto& one : refused)
        one.invoice_before = invoice(one.stored.ids);
    for (auto* one : [&] {
             std::vector<StoredCase*> all;
             for (auto& k : kept)
                 all.push_back(&k);
             for (auto& r : refused)
                 all.push_back(&r.stored);
             return all;
         }())
    {
        sql(one->product.insert(one->ids, one->quantities, one->lengths));
        one->before = sql(one->product.lines(one->ids));
        ASSERT_NE(one->before, "") << one->what();
    }

    const auto saved = run_probe({all_ids, "save"});
    EXPECT_EQ(saved.code, 1) << saved.err;
    for (const auto& one : kept)
    {
        EXPECT_EQ(order_part(saved.out, "order #", one.ids), std::vector<std::string>{"save 1: saved order #" + one.ids})
            << one.what() << "\n" << saved.err;
        EXPECT_EQ(boxes_but_schedule_advice(saved.err, one.ids), std::vector<std::string>{}) << one.what();
        EXPECT_EQ(sql(one.product.lines(one.ids)), one.before) << one.what();
    }
    const auto invoiced = run_probe({all_ids, "invoice"});
    EXPECT_EQ(invoiced.code, 1) << invoiced.err;
    for (const auto& one : kept)
    {
        EXPECT_EQ(boxes_in(order_part(invoiced.err, "kvprobe: order #", one.ids)), std::vector<std::string>{})
            << one.what() << "\n" << invoiced.err;
        EXPECT_FALSE(order_part(invoiced.out, "order #", one.ids).empty()) << one.what();
    }
    for (const auto& one : refused)
    {
        const auto& stored = one.stored;
        const std::string what = stored.what();
        // "<tab>, … group: line 2 (<the second quantity> × …) brings the order's <tab> to more than
        // 2147483647."
        const auto names_the_line = [&](const std::string& box, const std::string& title) {
            const std::string start = title + ": " + stored.product.tab + ", ";
            const std::string line = " group: line 2 (" + one.second + " × ";
            const std::string end = ") brings the order's " + std::string(stored.product.tab) + one.ending;
            return box.rfind(start, 0) == 0 && box.find(line, start.size()) != std::string::npos
                   && box.size() > end.size() && box.compare(box.size() - end.size(), end.size(), end) == 0;
        };
        EXPECT_EQ(order_part(saved.out, "order #", stored.ids), std::vector<std::string>{"save 1: failed"}) << what;
        const auto save_boxes = boxes_in(order_part(saved.err, "kvprobe: order #", stored.ids));
        ASSERT_EQ(save_boxes.size(), 1U) << what << "\n" << saved.err;
        EXPECT_TRUE(names_the_line(save_boxes[0], "Order not saved")) << what << "\n" << save_boxes[0];
        EXPECT_EQ(sql(stored.product.lines(stored.ids)), stored.before) << what << ": nothing written";
        EXPECT_EQ(sql("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id=" + stored.ids), "0")
            << what;

        const auto invoice_boxes = boxes_in(order_part(invoiced.err, "kvprobe: order #", stored.ids));
        ASSERT_EQ(invoice_boxes.size(), 1U) << what << "\n" << invoiced.err;
        EXPECT_TRUE(names_the_line(invoice_boxes[0], "Invoice not created for order #" + stored.ids))
            << what << "\n" << invoice_boxes[0];
        EXPECT_EQ(invoice(stored.ids), one.invoice_before) << what << ": the old invoice stays";
    }
}

namespace
{
    /// What the writes of an order editor may change of order `ids`, and the other orders they touch:
    /// the order row's status, its invoice rows, the links, the history (printing apart) and how many
    /// orders there are.
    std::string order_writes_state(const std::string& ids)
    {
        return "SELECT (SELECT status || ' ' || status_changed FROM kelvane.orders WHERE id=" + ids
               + ") || ' / ' || coalesce((SELECT string_agg(r.id || ':' || r.invoice_record_type || ':' || r.subtotal "
                 "|| ':' || r.manual_edit || ':' || r.manual_delete, ',' ORDER BY r.id) FROM kelvane.invoice_records r "
                 "JOIN kelvane.invoices i ON i.id=r.invoices_id WHERE i.orders_id=" + ids
               + "), 'no invoice') || ' / ' || coalesce((SELECT string_agg(link || ':' || orders_id, ',' ORDER BY "
                 "orders_id) FROM kelvane.order_links), '') || ' / ' || (SELECT count(*) FROM kelvane.order_history "
                 "WHERE orders_id IS NOT NULL AND event <> 'printed') || ' / ' || (SELECT count(*) FROM kelvane.orders)";
    }
}

namespace
{
    /// One of the writes of another program that act at once, without a save.
    struct ActedAtOnce
    {
        const char* name;
        /// The case's part of the test's name.
        const char* label;
        std::vector<std::string> b_action;
        /// Run before anything else: the order's links.
        bool linked;
        /// B opens the other order, not A's.
        bool b_opens_other = false;
    };

    void PrintTo(const ActedAtOnce& write, std::ostream* out)
    {
        *out << write.name;
    }

    const ActedAtOnce acted_at_once[] = {
        {"the cost of an invoice row", "InvoiceRowCost", {"write", "invoice-row"}, false},
        {"a new invoice row", "InvoiceRowAdded", {"write", "invoice-add"}, false},
        {"an invoice row deleted", "InvoiceRowDeleted", {"write", "invoice-toggle"}, false},
        {"the invoice recalculated", "InvoiceRecalculated", {"write", "invoice-recalculate"}, false},
        {"the invoice removed", "InvoiceRemoved", {"write", "invoice-remove"}, false},
        {"a new invoice", "NewInvoice", {"invoice"}, false},
        {"Set status now!", "StatusSetNow", {"write", "status-now"}, false},
        {"a clone", "Clone", {"write", "clone"}, false},
        {"a link", "Link", {"write", "link:"}, false},
        {"an unlink", "Unlink", {"write", "unlink"}, true},
        {"a link made from the other order", "LinkFromTheOtherOrder", {"write", "link:"}, false, true},
    };

    /// Each write a test of its own: three programs run for each, which under the sanitizers takes
    /// long.
    class KvProbeActedAtOnce : public KvProbe, public ::testing::WithParamInterface<ActedAtOnce>
    {
    };
}

// Program A has the order open with its invoice when its connection is ended, which frees the order's
// editing lock. Program B opens the order, makes one of the writes that act at once and closes it.
// A's invoice generation then finds the lock free, but the order changed: it is refused as a save
// would be, and B's write stays.
TEST_P(KvProbeActedAtOnce, ALostLockIsNotTakenBackOverAnotherProgramsWriteThatActedAtOnce)
{
    auto& c = cluster();
    point_at(c);
    const auto& one = GetParam();
    const auto ids = insert_priced_order(c, "standard");
    const auto other = std::to_string(insert_order(c, "NULL"));
    if (one.linked)
        run_sql(c, "INSERT INTO kelvane.order_links (link, orders_id) VALUES (77" + ids + ", " + ids + "), (77" + ids
                       + ", " + other + ")");
    const auto generated = run_probe({ids, "invoice"});
    ASSERT_EQ(generated.code, 0) << one.name << "\n" << generated.err;
    auto b_action = one.b_action;
    if (b_action.back() == "link:")
        b_action.back() += one.b_opens_other ? ids : other;
    b_action.insert(b_action.begin(), one.b_opens_other ? other : ids);

    auto a = start_paused({ids, "invoice"});
    ASSERT_FALSE(a.backend.empty()) << one.name;
    end_backend(c, a.backend);
    const auto before = run_sql(c, order_writes_state(ids));
    setenv("KV_BOX_ANSWERS", ("Unlink order #" + ids + "=Yes").c_str(), 1);
    const auto b = run_probe(b_action);
    unsetenv("KV_BOX_ANSWERS");
    EXPECT_EQ(b.code, 0) << one.name << "\n" << b.err;
    const auto written = run_sql(c, order_writes_state(ids));
    EXPECT_NE(written, before) << one.name << ": B wrote nothing";

    const auto refused = resume(a);
    EXPECT_EQ(refused.code, 1) << one.name << "\n" << refused.err;
    EXPECT_TRUE(refused.out.empty()) << one.name << "\n" << refused.out;
    EXPECT_NE(refused.err.find("box: Cannot change order #" + ids + "!: This program lost the editing lock of this "
                               "order.\r\nThe order was changed by another program meanwhile. Nothing was changed."),
              std::string::npos)
        << one.name << "\n" << refused.err;
    EXPECT_EQ(refused.err.find("Kelvane problem detected!"), std::string::npos) << one.name << "\n" << refused.err;
    EXPECT_EQ(run_sql(c, order_writes_state(ids)), written) << one.name << ": B's write stays";
}

INSTANTIATE_TEST_SUITE_P(Writes, KvProbeActedAtOnce, ::testing::ValuesIn(acted_at_once),
                         [](const ::testing::TestParamInfo<ActedAtOnce>& info) { return std::string(info.param.label); });
// Two programs link two orders with each other at the same moment, each from its own order. Each
// write is held at its first insert into the link table (the test holds that table) until both are
// under way, so that each could hold its own order's row while the other needs it. Both end without
// a failure: the later one finds the orders linked already, and the two orders are one group.
TEST_F(KvProbe, TwoLinksMadeAtOnceInOppositeDirectionsBothEndWithoutAFailure)
{
    auto& c = cluster();
    point_at(c);
    const auto a_id = std::to_string(insert_order(c, "NULL"));
    const auto b_id = std::to_string(insert_order(c, "NULL"));
    auto a = start_paused({a_id, "write", "link:" + b_id}, "link_a");
    auto b = start_paused({b_id, "write", "link:" + a_id}, "link_b");
    ASSERT_FALSE(a.backend.empty());
    ASSERT_FALSE(b.backend.empty());

    pqxx::connection holder(c.get("CONNINFO"));
    pqxx::work hold(holder);
    hold.exec("LOCK TABLE kelvane.order_links IN SHARE MODE");
    let_go(a);
    let_go(b);
    pqxx::connection watcher(c.get("CONNINFO"));
    const bool both_waiting = KVTest::wait_for(
        [&] {
            pqxx::nontransaction look(watcher);
            return look.exec1("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE wait_event_type='Lock' AND pid IN ("
                              + a.backend + ", " + b.backend + ")")[0]
                       .as<int>()
                   == 2;
        },
        std::chrono::seconds(60));
    hold.commit();
    const auto a_run = resume(a);
    const auto b_run = resume(b);
    ASSERT_TRUE(both_waiting) << "the two links were not under way at once\n" << a_run.err << "\n" << b_run.err;

    for (const auto* run : {&a_run, &b_run})
    {
        EXPECT_EQ(run->code, 0) << run->err;
        EXPECT_EQ(run->err.find("box: "), std::string::npos) << run->err;
    }
    EXPECT_EQ(run_sql(c, "SELECT count(DISTINCT link) || ':' || string_agg(orders_id::text, ',' ORDER BY orders_id) "
                         "FROM kelvane.order_links WHERE orders_id IN (" + a_id + ", " + b_id + ")"),
              "1:" + a_id + "," + b_id);
}

// Program A has the order open when its connection is ended, which frees the order's editing lock.
// The shop floor then scans the order (a "barcode" history row) and ships it (its actual ship date):
// those writes come from outside the programs, so A's save and invoice take the lock back and go
// through. A save by another program in the same place is refused, and its write stays.
TEST_F(KvProbe, ALostLockIsTakenBackOverTheShopFloorsWritesButNotOverAnotherProgramsSave)
{
    auto& c = cluster();
    point_at(c);
    const auto scan = [&c](const std::string& ids) {
        run_sql(c, "INSERT INTO kelvane.order_history (orders_id, username, event, description) VALUES (" + ids
                       + ", 'station 4', 'barcode', 'scanned at spray') RETURNING id");
        run_sql(c, "UPDATE kelvane.orders SET actual_ship_date=CURRENT_DATE WHERE id=" + ids + " RETURNING id");
    };
    const struct
    {
        const char* name;
        const char* a_action;
        /// What happens between the loss and A's write: the shop floor's writes, or another program's save.
        bool scanned;
    } cases[] = {
        {"a scan, then the save", "save", true},
        {"a scan, then the invoice", "invoice", true},
        {"another program's save, then the save", "save", false},
        {"another program's save, then the invoice", "invoice", false},
    };
    for (const auto& one : cases)
    {
        const auto ids = insert_priced_order(c, "standard");
        const auto saves = [&] {
            return run_sql(c, "SELECT count(*) || '/' || (SELECT count(*) FROM kelvane.order_history WHERE "
                              "event='invoice' AND orders_id=" + ids + ") FROM kelvane.order_history WHERE "
                              "event='saved' AND orders_id=" + ids);
        };
        auto a = start_paused({ids, one.a_action});
        ASSERT_FALSE(a.backend.empty()) << one.name;
        end_backend(c, a.backend);
        if (one.scanned)
            scan(ids);
        else
        {
            const auto b = run_probe({ids, "save"});
            EXPECT_EQ(b.code, 0) << one.name << "\n" << b.err;
        }
        const auto before = saves();
        const auto written = resume(a);
        const bool invoice = std::string(one.a_action) == "invoice";
        if (one.scanned)
        {
            EXPECT_EQ(written.code, 0) << one.name << "\n" << written.err;
            EXPECT_EQ(written.err.find("box: Cannot "), std::string::npos) << one.name << "\n" << written.err;
            EXPECT_NE(saves(), before) << one.name << ": A wrote";
            if (!invoice)
                EXPECT_EQ(written.out_lines(), std::vector<std::string>{"save 1: saved order #" + ids})
                    << one.name << "\n" << written.err;
            EXPECT_EQ(run_sql(c, "SELECT actual_ship_date = CURRENT_DATE FROM kelvane.orders WHERE id=" + ids), "t")
                << one.name << ": the ship date stays";
            EXPECT_EQ(run_sql(c, "SELECT count(*) FROM kelvane.order_history WHERE event='barcode' AND orders_id="
                                     + ids),
                      "1")
                << one.name;
        }
        else
        {
            EXPECT_EQ(written.code, 1) << one.name << "\n" << written.err;
            EXPECT_NE(written.err.find(std::string("box: Cannot ") + (invoice ? "change" : "save") + " order #" + ids
                                       + "!: This program lost the editing lock of this order.\r\nThe order was "
                                         "changed by another program meanwhile."),
                      std::string::npos)
                << one.name << "\n" << written.err;
            EXPECT_EQ(saves(), before) << one.name << ": nothing written";
        }
    }
}

// The first save after the connection was ended opens it again and saves; the order's lock, lost
// with the connection, is taken again. When the connection cannot be opened again, the save says so
// and writes nothing.
TEST_F(KvProbe, TheFirstSaveAfterALostConnectionOpensItAgainOrSaysItIsLost)
{
    auto& c = cluster();
    point_at(c);
    const auto ids = std::to_string(insert_order(c, "NULL"));
    const auto saves = [&] {
        return run_sql(c, "SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id=" + ids);
    };

    auto a = start_paused({ids, "save"});
    ASSERT_FALSE(a.backend.empty());
    end_backend(c, a.backend);
    const auto renewed = resume(a);
    EXPECT_EQ(renewed.code, 0) << renewed.err;
    EXPECT_EQ(renewed.out_lines(), std::vector<std::string>{"save 1: saved order #" + ids}) << renewed.err;
    EXPECT_EQ(renewed.err.find("box: Kelvane problem detected!"), std::string::npos) << renewed.err;
    EXPECT_EQ(renewed.err.find("box: Cannot save order"), std::string::npos) << renewed.err;
    EXPECT_EQ(run_sql(c, "SELECT lock_username IS NULL FROM kelvane.orders WHERE id=" + ids), "t")
        << "the lock taken again was given back at the close";
    EXPECT_EQ(saves(), "1");

    // The program's role may no longer log in: the connection stays lost.
    const auto user = c.get("USER");
    struct Login
    {
        KVTest::PrivateCluster& c;
        std::string user;
        void set(bool allowed) const
        {
            pqxx::connection admin(c.get("ADMIN_CONNINFO"));
            pqxx::nontransaction t(admin);
            t.exec("ALTER ROLE " + t.quote_name(user) + (allowed ? " LOGIN" : " NOLOGIN"));
        }
        ~Login() { set(true); }
    } login{c, user};
    auto b = start_paused({ids, "save"});
    ASSERT_FALSE(b.backend.empty());
    login.set(false);
    end_backend(c, b.backend);
    const auto lost = resume(b);
    login.set(true);
    EXPECT_EQ(lost.out_lines().empty() ? std::string() : lost.out_lines()[0], "save 1: failed") << lost.err;
    EXPECT_NE(lost.err.find("box: Cannot save order #" + ids + "!: The connection to the database was lost and could "
                            "not be opened again. The order was not saved; your changes are still in the editor."),
              std::string::npos)
        << lost.err;
    EXPECT_EQ(saves(), "1") << "nothing written";
}

// A length shown in the order's display is rounded to its fractions (400 mm shows as 15 3/4", which
// reads back as 400.05). Every group's size editor left with Return, nothing typed, and every length
// field of the lines passed through as TAB does: the save writes every stored size back exactly as it
// was, in display imperial and in auto-detect, also in groups whose stored lines are outside the
// typing limits (which only a group size nobody changed lets through) and in a dtdb group stored 0"
// high.
TEST_F(KvProbe, LengthsAndGroupSizesNobodyChangedAreWrittenBackExactly)
{
    auto& c = cluster();
    point_at(c);
    auto sql = [&c](const std::string& statement) { return run_sql(c, statement); };
    const auto imperial = insert_pricable_order(c);
    const auto detected = insert_pricable_order(c);
    sql("UPDATE kelvane.orders SET measurements = 'display imperial' WHERE id = " + imperial);
    for (const auto& ids : {imperial, detected})
    {
        // Doors 24" high, one too wide; drawers 6" high.
        sql("WITH o AS (INSERT INTO kelvane.door_orders (orders_id, shapes_id) VALUES (" + ids
            + ", (SELECT id FROM kelvane.door_shapes WHERE name='Square')) RETURNING id) INSERT INTO "
              "kelvane.doors (door_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, 609.6, w FROM o, "
              "(VALUES (300), (381.794), (4000)) v(w)");
        sql("WITH o AS (INSERT INTO kelvane.drawer_orders (orders_id, shapes_id) VALUES (" + ids
            + ", (SELECT id FROM kelvane.drawer_shapes WHERE name='Flat Panel')) RETURNING id) INSERT INTO "
              "kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) SELECT o.id, 1, 152.4, w FROM o, "
              "(VALUES (1000), (400)) v(w)");
        // Solids and plywood in 6" and 24" groups, each with a quantity outside the limits.
        sql("WITH o AS (INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
            "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) "
            "SELECT o.id, '3/4\"', q, 152.4, l FROM o, (VALUES (1, 1000), (12000, 381.794)) v(q, l)");
        sql("WITH o AS (INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
            "INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) "
            "SELECT o.id, '3/4\"', q, 609.6, l FROM o, (VALUES (2, 400), (12000, 1000)) v(q, l)");
        // dtdb boxes 4 1/4" high, and a group stored 0" high.
        sql("WITH o AS (INSERT INTO kelvane.box_orders (orders_id) VALUES (" + ids + ") RETURNING id) "
            "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) "
            "SELECT o.id, q, h, d, w FROM o, (VALUES (1, 107.95, 400, 300), (12000, 107.95, 381.794, 1000), "
            "(2, 0, 400, 300)) v(q, h, d, w)");
        sql("WITH o AS (INSERT INTO kelvane.butcher_block_orders (orders_id, thickness_mm) VALUES (" + ids
            + ", 31.75) RETURNING id) INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, "
              "length_mm) SELECT o.id, q, 609.6, l FROM o, (VALUES (1, 1000), (12000, 381.794)) v(q, l)");
    }
    // Each product's lines as a set, every size in the database's exact text of the double.
    const auto stored = [&](const std::string& ids) {
        std::vector<std::vector<std::string>> products;
        for (const auto& product : product_lines)
        {
            std::vector<std::string> parts;
            std::istringstream in(sql(product.lines(ids)));
            for (std::string part; std::getline(in, part, ',');)
                parts.push_back(part);
            std::sort(parts.begin(), parts.end());
            products.push_back(parts);
        }
        return products;
    };
    const auto imperial_before = stored(imperial);
    const auto detected_before = stored(detected);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(imperial_before, (std::vector<Lines>{{"1:609.6x300", "1:609.6x381.794", "1:609.6x4000"},
                                                   {"1:152.4x1000", "1:152.4x400"},
                                                   {"12000:152.4x381.794", "1:152.4x1000"},
                                                   {"12000:609.6x1000", "2:609.6x400"},
                                                   {"12000:107.95x381.794x1000", "1:107.95x400x300", "2:0x400x300"},
                                                   {"12000:609.6x381.794", "1:609.6x1000"}}));
    EXPECT_EQ(detected_before, imperial_before);

    const auto passed = run_probe({imperial + "," + detected, "pass-through"});
    EXPECT_EQ(passed.code, 0) << passed.err;
    EXPECT_EQ(passed.out_lines(), (std::vector<std::string>{"order #" + imperial, "save 1: saved order #" + imperial,
                                                            "order #" + detected, "save 1: saved order #" + detected}))
        << passed.err;
    EXPECT_EQ(passed.err.find("box: Order not saved"), std::string::npos) << passed.err;
    EXPECT_EQ(stored(imperial), imperial_before);
    EXPECT_EQ(stored(detected), detected_before);
}
