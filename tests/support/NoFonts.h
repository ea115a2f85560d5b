#pragma once
// A fontconfig configuration that knows no font directory, while alive: a system without fonts.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

struct NoFonts {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("runestack-nofonts-" + std::to_string(getpid()) + ".conf");
    NoFonts() {
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
    }
    ~NoFonts() {
        unsetenv("FONTCONFIG_FILE");
        std::filesystem::remove(file);
    }
    NoFonts(const NoFonts&) = delete;
    NoFonts& operator=(const NoFonts&) = delete;
};

}  // namespace testing_support
