// The page's stored files (settings, kept games) live in the browser's IndexedDB: the folder
// is mounted and read back before the program starts, and the program writes it back after a
// frame that changed it (platform/web/WebPage.cpp).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir("/persistent");
  FS.mount(IDBFS, {}, "/persistent");
  addRunDependency("persistent");
  FS.syncfs(true, function(err) {
    if (err) console.warn("runestack: the stored settings could not be read from IndexedDB: " + err);
    removeRunDependency("persistent");
  });
});
