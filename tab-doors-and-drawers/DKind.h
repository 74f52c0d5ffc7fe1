#pragma once
#include <string>

#include "KVOrderRecords.h"

namespace KV
{
    /// What differs between the door and the drawer instances of the door and drawer classes: the
    /// kind word of texts and log lines and the tables the lines are stored in. Specialised for
    /// KV::DoorRec and KV::DrawerRec only.
    template <typename Rec>
    struct DKind;

    template <>
    struct DKind<DoorRec>
    {
        using Detail = DoorDetailRec;
        static constexpr bool is_door = true;
        /// "door"
        static const char* kind() { return "door"; }
        /// "kelvane.door_orders"
        static const char* shape_order_table() { return "kelvane.door_orders"; }
        /// "kelvane.doors"
        static const char* piece_table() { return "kelvane.doors"; }
        /// "door_orders_id"
        static const char* shape_order_column() { return "door_orders_id"; }
        /// The grain of a new line's details: vertical.
        static GrainDirection default_grain() { return GrainDirection::vertical; }
        /// 1: the assembly type of a door.
        static constexpr unsigned assembly_type = 1;
    };

    template <>
    struct DKind<DrawerRec>
    {
        using Detail = DrawerDetailRec;
        static constexpr bool is_door = false;
        static const char* kind() { return "drawer"; }
        static const char* shape_order_table() { return "kelvane.drawer_orders"; }
        static const char* piece_table() { return "kelvane.drawers"; }
        static const char* shape_order_column() { return "drawer_orders_id"; }
        /// The grain of a new line's details: horizontal.
        static GrainDirection default_grain() { return GrainDirection::horizontal; }
        /// 2: the assembly type of a drawer.
        static constexpr unsigned assembly_type = 2;
    };
}
