#pragma once
#include "KVXKeyboard.h"

namespace KV
{
    /// The base of every group of lines inside a product tab (the lines of one size or kind). It
    /// carries no data; a widget asks its group for the one operation below without knowing the
    /// product. Product groups derive from it together with the framework's group component.
    class GroupBase
    {
    public:
        virtual ~GroupBase() = default;

        /// When every line of the group is complete, adds one empty line so that the user can type the
        /// next one; otherwise the group may put the focus back into the line being typed. The add-row
        /// button calls it when the TAB key reaches it.
        virtual void ensure_empty_row() = 0;
    };

    /// The typing goes on in the first field of `row`, or, with no row (null), on `canvas` (the tab)
    /// when it shows.
    template <typename Row>
    void focus_row_or_page(Row* row, juce::Component& canvas)
    {
        if (row != nullptr)
            row->focus_first_label();
        else if (canvas.isShowing())
            FocusOwner::move_to(canvas, "the group has no rows: the page takes the focus");
    }

    /// Where the keys go on after a row of a group was erased: on the group's first row still to be
    /// finished, else on its last row (while the group takes input), else on `canvas` (the tab) when
    /// it shows. `rows` holds pointers to rows with is_complete() and focus_first_label().
    template <typename Rows>
    void focus_after_erase(const Rows& rows, bool group_enabled, juce::Component& canvas)
    {
        for (const auto& row : rows)
            if (!row->is_complete())
            {
                row->focus_first_label();
                return;
            }
        focus_row_or_page(!rows.empty() && group_enabled ? rows.back().get() : nullptr, canvas);
    }
}
