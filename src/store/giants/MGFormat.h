#pragma once
// Texts the Music Giants pages show from catalog values.

#include "core/WString.h"

// Dollars and cents rounded to the nearest cent: 0.99 -> "0.99", 1.5 -> "1.50".
CWString FormatPriceText(double dPrice);
// Breaks a review into paragraphs in place: a "<br><br>" after every third sentence end (a
// dot, a space, then punctuation or a capital, where the dot does not close a short
// capitalised word such as "Mr."), and before a closing credit introduced by " ~ ".
void FormatReviewParagraphs(CWString& strText);
