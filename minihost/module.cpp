// Loading an effect module and finding its entry function.
#include <string>
#include <utility>

#include "minihost.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace solvane {
namespace minihost {
namespace {

#ifdef _WIN32
std::string last_system_error() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

// Paths are UTF-8 (the command reads its wide command line as UTF-8); LoadLibraryW takes any
// file name, where LoadLibraryA is limited to the active code page.
void* open_native(const std::string& path) {
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return nullptr;  // GetLastError tells why
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, &wide[0], length);
  return reinterpret_cast<void*>(LoadLibraryW(wide.c_str()));
}

void* find_symbol(void* native, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(native), name));
}

void close_native(void* native) {
  FreeLibrary(static_cast<HMODULE>(native));
}
#else
std::string last_system_error() {
  const char* text = dlerror();
  return text ? text : "unknown reason";
}

void* open_native(const std::string& path) {
  dlerror();
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* find_symbol(void* native, const char* name) {
  dlerror();
  return dlsym(native, name);
}

void close_native(void* native) {
  dlclose(native);
}
#endif

}  // namespace

std::shared_ptr<Module> Module::load(const std::string& path) {
  void* native = open_native(path);
  if (!native) {
    throw ModuleError("cannot load plug-in module \"" + path + "\": " + last_system_error());
  }
  void* entry = find_symbol(native, "entryPointFunc");
  if (!entry) {
    const std::string reason = last_system_error();
    close_native(native);
    throw ModuleError("plug-in module \"" + path + "\" has no entryPointFunc: " + reason);
  }
  // A function address travels as a data pointer through dlsym and GetProcAddress.
  PF_EntryPoint function = reinterpret_cast<PF_EntryPoint>(entry);
  return std::shared_ptr<Module>(new Module(path, native, function));
}

std::shared_ptr<Module> Module::from_entry(PF_EntryPoint entry, const std::string& name) {
  return std::shared_ptr<Module>(new Module(name, nullptr, entry));
}

Module::Module(std::string path, void* native, PF_EntryPoint entry)
    : path_(std::move(path)), native_(native), entry_(entry) {}

Module::~Module() {
  if (native_) close_native(native_);
}

}  // namespace minihost
}  // namespace solvane
