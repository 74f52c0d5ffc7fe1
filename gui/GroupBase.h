#pragma once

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
}
