#pragma once
// What the product tabs' tests inside a real order editor share: the order opened on one product tab,
// and keys typed through the window as a user types them.
#include <string>

#include "DoorOrderFixture.h"
#include "ProductTestSupport.h"

namespace KVTest
{
    class ProductOrderTest : public DoorOrderTest
    {
    protected:
        /// The editor of the stored order, showing the tab captioned `caption`.
        KV::OrderComponent& open_on_tab(const char* caption)
        {
            auto& editor = open();
            editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf(caption));
            product_test::run_messages();
            return editor;
        }

        /// Types `text` one key at a time into whatever holds the focus.
        void type(const std::string& text)
        {
            for (char c : text)
            {
                window.press(product_test::key(c));
                product_test::run_messages();
            }
        }
    };
}
