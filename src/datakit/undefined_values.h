#pragma once
// Doubles that stand for a result without a value, and the texts shown for them.
//
// Results, table cells and sorting compare against these markers for exact equality; a
// marker is never scaled, formatted as a number or added into a sum.
#include <string>

// The value cannot be computed (too small a base, a division by zero...); shown "--".
// Bits FFEE42D1 30773B76.
inline constexpr double MUZMissingValue = -1.7e308;
// The cell has no value to show; shown as the empty text. Bits FFEC7B29 BC790DF7.
inline constexpr double MUZEmptyValue = -1.600009e308;
// The value is not defined, for example a result that needs more waves than are selected;
// shown "!DEF". Bits FFEC7B28 91D41953.
inline constexpr double MUZUndefinedValue = -1.600008e308;

// The open lower and upper ends of value ranges (and the value of a rejected media plan).
// They are ordinary defined values as far as IsDefinedValue is concerned.
inline constexpr double MUZOpenRangeMin = -1.600006e308;
inline constexpr double MUZOpenRangeMax = 1.600006e308;

// The display texts of the markers.
inline constexpr const char* MUZMissingValueText = "--";
inline constexpr const char* MUZEmptyValueText = "";
inline constexpr const char* MUZUndefinedValueText = "!DEF";

// False when the value is one of the three markers above, true otherwise (open range ends,
// infinities and NaN included).
inline constexpr bool IsDefinedValue(double value)
{
    return value != MUZMissingValue && value != MUZEmptyValue && value != MUZUndefinedValue;
}

// When the value is a marker: sets text to its display text and answers true. For any other
// value the text is left alone and the answer is false.
inline bool GetUndefinedValueText(double value, std::string& text)
{
    if (value == MUZMissingValue)
        text = MUZMissingValueText;
    else if (value == MUZEmptyValue)
        text = MUZEmptyValueText;
    else if (value == MUZUndefinedValue)
        text = MUZUndefinedValueText;
    else
        return false;
    return true;
}
