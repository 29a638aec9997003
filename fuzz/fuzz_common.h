// Helpers shared by the fuzz targets: each target writes its input where the
// program would find the file and calls the program's own reader on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A private folder for this process, with trailing '/'; removed at exit.
const std::string& folder();
// Writes the bytes whole to folder() + name and returns the path.
std::string write(const std::string& name, const uint8_t* data, size_t size);
// Message boxes answer with their default and print nothing; the platform runs headless-free.
void quiet_boxes();

}  // namespace fuzz
