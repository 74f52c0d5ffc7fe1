#pragma once
#include <string>
#include <vector>

namespace KV
{
    class DBT;
    class PrintableOrder;

    /// What one export of an order's pages left in its folder.
    struct ExportedPages
    {
        /// The pages whose file was written and has content, ascending; the others' files are gone.
        std::vector<int> kept;
        /// The pages whose file could not be written (each logged at error), ascending.
        std::vector<int> failed;
    };

    /// Writes the fourteen page files of `order` into `folder` (a path ending in a separator) under
    /// their file names, and deletes the files of pages without content. The page writers run their
    /// queries in `transaction`.
    ExportedPages export_order_pages(DBT& transaction, const PrintableOrder& order, const std::string& folder);
}
