#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The INI text rules of the settings file, on bytes and without any file access, so that they
// can be exercised (and fuzzed) on their own.
//
// A line ends at CR LF, at a lone LF or at a lone CR; the last line may have no end. A line whose
// first non-blank character is '[' and which holds a ']' opens a section: its name lies between
// that '[' and the last ']', without blanks at either end. A line whose first non-blank character
// is ';' is a comment. Any other line holding '=' is an entry: its key is the text before the
// first '=', its value the text after it, both without blanks at either end. Names compare without
// regard to letter case. Only the first section of a given name counts, and within it the first
// entry of a given key. A UTF-8 byte-order mark at the start of the text is skipped.

/// True when the two section or key names are equal without regard to letter case.
bool iniNamesEqual(QByteArrayView a, QByteArrayView b);

/// True when an entry written with this section, key and value is found again by iniRead.
bool iniEntryValid(QByteArrayView section, QByteArrayView key, QByteArrayView value);

/// The trimmed value of the entry, or nothing when the section or the key is missing.
std::optional<QByteArray> iniRead(const QByteArray& content, const QByteArray& section,
                                  const QByteArray& key);

/// The text with the entry replaced in place or added at the end of its section (the section
/// being added at the end of the text when missing); every other byte stays as it was.
/// Nothing when iniEntryValid refuses the entry.
std::optional<QByteArray> iniWrite(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key, const QByteArray& value);
