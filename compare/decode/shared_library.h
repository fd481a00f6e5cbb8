// A format library opened when the first file of its format is read, not when the program starts:
// AVIF, JPEG XL and TIFF bring dozens of libraries with them, whose loading would otherwise cost
// every run of zomi-compare (and every import of the Python module) several milliseconds.
#pragma once

#include <string>

class SharedLibrary {
public:
    // Opens the library of this file name (its soname); loaded() says whether that worked.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why the library or one of its functions could not be had; empty when all went well.
    const std::string& error() const { return error_; }

    // Sets `function` to the library's function `name`; false (and error() set) when it has none.
    template <class Function>
    bool bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(address(name));
        return function != nullptr;
    }

private:
    void* address(const char* name);

    void* handle_ = nullptr;  // never closed: the functions stay valid until the process ends
    std::string error_;
};

// A member of a table of library functions: a pointer to the function of that name, of its type.
#define ZOMI_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr
// Binds such a member `name` of `table` from `library`, clearing `ok` when it is missing.
#define ZOMI_BIND_FUNCTION(library, table, name, ok) ok = (library).bind((table).name, #name) && (ok)
