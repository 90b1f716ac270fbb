// private_fonts.h: raster fonts loaded from font files for this process only
// (AddFontResourceEx with FR_PRIVATE), found by face name until their file is
// removed again. A file added twice must be removed twice.
#pragma once

#include <memory>
#include <string>

#include "platform/fon_reader.h"

// Reads a font file and makes its fonts available. Returns the number of
// fonts added, 0 when the file is missing or damaged (`error` says why).
int AddPrivateFontFile(const std::string& path, std::string* error = nullptr);
// False when the file was not added.
bool RemovePrivateFontFile(const std::string& path);

// The font of that face (ignoring case) whose size is nearest the height asked
// (> 0: cell height; < 0: character height; 0: the smallest), or null.
std::shared_ptr<const FntFont> FindPrivateFont(const std::string& face, long height);

// Forgets every font file added (a fresh start in tests).
void RemoveAllPrivateFontFiles();

// Changes whenever fonts are added or removed, so that cached fonts made
// before can be made again.
unsigned PrivateFontGeneration();
