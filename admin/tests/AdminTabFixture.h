#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "AdminTabBase.h"
#include "AdminTestSupport.h"
#include "CacheDatabaseFixture.h"

namespace KVAdminTest
{
    /// A sample database of the test's own with kv's caches over it, for the admin tabs: the flag that
    /// says the configuration changed starts clear, and the history rows and boxes can be read back.
    class AdminTabFixture : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            KVAdmin::configuration_changed = false;
        }

        /// The admin history rows written so far, oldest first.
        std::vector<std::string> admin_rows()
        {
            std::vector<std::string> rows;
            pqxx::nontransaction t(direct());
            for (const auto& r : t.exec("SELECT description FROM kelvane.order_history WHERE event='admin' ORDER BY id"))
                rows.push_back(r[0].c_str());
            return rows;
        }

        /// The box titles recorded so far.
        std::vector<std::string> box_titles()
        {
            std::vector<std::string> titles;
            for (const auto& b : boxes->requests())
                titles.push_back(b.title.toStdString());
            return titles;
        }

        static void press(KVAdmin::AdminTabBase& tab, juce::Button& button) { tab.buttonClicked(&button); }

        /// Opens the editor of `db_id` (0: Add) on `tab`, types `typed` and saves. When the save is
        /// refused, the editor opens again: its texts of `typed` are read back and it is cancelled.
        /// Returns what the reopened editor showed (empty when it did not reopen).
        static std::vector<std::string> edit(KVAdmin::AdminTabBase& tab, std::uint64_t db_id,
                                             const std::vector<std::pair<std::string, std::string>>& typed)
        {
            std::vector<std::string> reopened;
            DialogDriver driver({type_and_save(typed), [&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                                     for (const auto& field : typed)
                                         reopened.push_back(editor.text(field.first));
                                     editor.buttonClicked(&editor.get_cancel_button());
                                 }});
            int row = -1;
            for (int i = 0; i < tab.getNumRows() && db_id != 0; ++i)
                if (std::to_string(db_id) == tab.get_result()[i][0].c_str())
                    row = i;
            tab.edit_id(row, db_id);
            EXPECT_TRUE(driver.acted);
            return reopened;
        }

        /// The index of the row whose second column is `name`, -1 when none.
        static int row_named(KVAdmin::AdminTabBase& tab, const std::string& name)
        {
            const auto& r = tab.get_result();
            for (int i = 0; i < static_cast<int>(r.size()); ++i)
                if (name == r[i][1].c_str())
                    return i;
            return -1;
        }
    };
}
