#pragma once

// The classroom line of one class entry: the maker's own line, or the outside vendor's line "dby".
enum NaClassType : int {
    NA_CLASS_TYPE_DBY = 0,
    NA_CLASS_TYPE_OWN = 1,
};
