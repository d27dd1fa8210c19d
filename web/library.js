// Emscripten's fsync, built with Asyncify, waits for a copy of the whole mount to IndexedDB, which
// only the frame loop may wait for. The store's fsync returns at once instead; the page copies the
// save folder to IndexedDB after each frame in which the store wrote its file.
mergeInto(LibraryManager.library, {
  fd_sync__sig: "ii",
  fd_sync: function (fd) {
    SYSCALLS.getStreamFromFD(fd);
    return 0;
  },
});
