// The page's modules have no file system: everything they show or save crosses their memory, and
// a path names nothing. Emscripten's own file system is most of a module's glue; without it its
// calls would claim success, so here they say that there is no such file (ENOENT) or no such
// descriptor (EBADF). Linked with --js-library.
mergeInto(LibraryManager.library, {
  __syscall_open: function () {
    return -44;
  },
  __syscall_stat64: function () {
    return -44;
  },
  __syscall_lstat64: function () {
    return -44;
  },
  __syscall_fstatat64: function () {
    return -44;
  },
  __syscall_readlink: function () {
    return -44;
  },
  __syscall_fstat64: function () {
    return -8;
  },
  fd_read: function () {
    return 8;
  },
  fd_close: function () {
    return 8;
  },
});
