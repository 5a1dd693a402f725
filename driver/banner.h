// The texts the driver writes about itself: the banner with the build identification,
// the licence and the short and full usage texts.
#pragma once

#include <cstdio>

// Four paragraphs separated by blank lines: authors, terms of use, contact, disclaimer.
// No line break after the last paragraph.
extern const char* const LicenseText;

// The build line and an empty line on standard output; under "-v" then the first three
// licence paragraphs without their blank lines, and an empty line.
void printBanner();

// The usage text on stream: the short form points to "-help", the full form lists
// every option.
void printUsage(std::FILE* stream, bool full);
