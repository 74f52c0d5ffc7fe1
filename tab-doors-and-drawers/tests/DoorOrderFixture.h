#pragma once
// An order editor in a document area over a sample database of the test's own, with its lookup caches
// loaded, for the tests of the door and drawer tabs inside a real order: one stored order (no lines
// yet), lines stored through the shape store, and the editor opened on that order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "DShapeStore.h"
#include "GuiTestSupport.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"
#include "MainComponent.h"
#include "MessageLoop.h"
#include "OrderComponent.h"

namespace KVTest
{
    class DoorOrderTest : public CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
            order = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
        }

        void TearDown() override
        {
            while (area.getNumDocuments() > 0)
                area.closeDocument(area.getDocument(0), false);
            CachesDatabaseTest::TearDown();
        }

        /// The editor of the stored order, shown in the document area.
        KV::OrderComponent& open()
        {
            auto editor = std::make_unique<KV::OrderComponent>(order);
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        /// Stores `groups` as the order's lines of the shape named `shape` (its id looked up in `names`).
        template <typename Rec>
        void store(const std::string& shape, const std::map<std::uint64_t, std::string>& names,
                   const std::vector<KV::DLineGroup<Rec>>& groups)
        {
            KV::DShapeSave<Rec> save;
            save.order_id = order;
            for (const auto& [id, name] : names)
                if (name == shape)
                    save.shape_id = id;
            save.shape_name = shape;
            save.has_groups = true;
            save.groups = groups;
            KV::DBT t(*db, "test lines");
            KV::save_shape_lines(t, save, nullptr);
            t.commit();
        }

        /// TAB pressed in the last field of `group`'s complete last line, as the window system delivers
        /// it: before any message has been handled the next line is there with its quantity open (the
        /// only field open), and nothing posted meanwhile adds another line. `quantity` gives a row's
        /// quantity field.
        template <typename Group, typename Quantity>
        void expect_tab_opens_the_next_line_before_any_message(Group& group, Quantity quantity)
        {
            const auto lines = group.get_rows().size();
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* peer = focused != nullptr ? focused->getPeer() : nullptr;
            (peer != nullptr ? peer : window.getPeer())->handleKeyPress(juce::KeyPress(juce::KeyPress::tabKey));
            ASSERT_EQ(group.get_rows().size(), lines + 1) << "the next line is there";
            int open = 0;
            for (const auto& row : group.get_rows())
                if (quantity(*row).getCurrentTextEditor() != nullptr)
                    ++open;
            EXPECT_EQ(open, 1) << "the next line's quantity is open";
            ASSERT_TRUE(KVTest::pump_posted(2));
            EXPECT_EQ(group.get_rows().size(), lines + 1);
        }

        KV::test::FocusWindow window;
        KV::MainComponent area;
        std::uint64_t order = 0;
    };
}
