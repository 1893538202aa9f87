#pragma once

#include "platform/data/money.h"

#include <QString>

namespace tapbill {

// Amounts in capital numerals for the money boxes of pre-printed forms. The amount is first rounded to
// the fen (half away from zero); its fen count, without sign, is written digit by digit in capitals
// (零 壹 贰 叁 肆 伍 陆 柒 捌 玖): 123.45 → 壹贰叁肆伍, 0.29 → 贰玖, 0 → 零.

// Each numeral preceded by `spacing` blanks, after "￥" ("￥ 负" for a negative amount):
// GetRMBdx(123.45, 1) = "￥ 壹 贰 叁 肆 伍", GetRMBdx(-5, 0) = "￥ 负伍零零". A negative spacing counts as 0.
QString GetRMBdx(Money amount, int spacing);

// "￥" ("￥负" when negative) and the numerals, padded with blanks on the left to 18 GB2312 bytes (a
// numeral and the sign take two bytes, a blank one); a longer text is not cut:
// GetRMBdx1(123.45) = six blanks + "￥壹贰叁肆伍".
QString GetRMBdx1(Money amount);

// Registers GetRMBdx and GetRMBdx1 with the report engine (category "其它"), once at start-up. In a
// template an amount that is missing or not a number prints as empty text.
void registerReportFunctions();

} // namespace tapbill
