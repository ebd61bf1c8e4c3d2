// Double-byte aware string helpers. Every text routine walks strings one character (one or
// two bytes, by the current lead-byte table) at a time through these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tq::text {

// Lead-byte table for a slave: Shift-JIS ranges for non-"IBM" workstations, none otherwise.
void set_lead_bytes_for_slave(int slave_type, std::string_view machine_type);
void clear_lead_bytes();
bool is_lead_byte(unsigned char b);
bool is_double_byte_language();

// Size of the character at p: 2 for a lead byte followed by a non-NUL byte, else 1.
std::size_t char_size(const char *p);
const char *next_char(const char *p);
const char *prev_char(const char *start, const char *p);
const char *last_char(const char *s);
// Value of the character at p: its byte, or its two bytes little-endian.
unsigned int char_value(const char *p);
unsigned int char_upper(const char *p);
// 0 when the character at a equals the one at b (compared over b's size).
int char_compare(const char *a, const char *b);
int char_compare_ignore_case(const char *a, const char *b);
std::size_t assign_char(char *destination, const char *source);

const char *find_string(const char *text, const char *pattern);
const char *find_string_ignore_case(const char *text, const char *pattern);
const char *find_byte(const char *text, char byte);
int compare_ignore_case(const char *a, const char *b);
// True when s begins with keyword, compared ignoring case over the keyword's length.
// An empty keyword matches nothing.
bool starts_with_keyword(const char *s, const char *keyword);
void upper_in_place(char *s);
bool is_lower(const char *p);
bool is_separator(const char *p);
// Copies at most size - 1 bytes into a zero-filled buffer of size bytes.
void copy_bounded(char *destination, const char *source, std::size_t size);
// Removes trailing blanks (the space constant) in place.
char *strip_trailing_spaces(char *s);

}  // namespace tq::text
