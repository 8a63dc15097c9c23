# Every library the folders link, found once; folders refer to the imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0 gobject-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET GLOBAL gtk+-3.0 gdk-x11-3.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo pangocairo pango)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET GLOBAL gdk-pixbuf-2.0)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET GLOBAL librsvg-2.0)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET GLOBAL
  gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0 gstreamer-sdp-1.0 gstreamer-webrtc-1.0 gstreamer-rtp-1.0)
pkg_check_modules(NICE REQUIRED IMPORTED_TARGET GLOBAL nice)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET GLOBAL jsoncpp)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET GLOBAL uuid)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET GLOBAL x11 xext xdamage xfixes xi
  x11-xcb xcb-shm xcb-xfixes)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET GLOBAL xrandr)
pkg_check_modules(LIBXML REQUIRED IMPORTED_TARGET GLOBAL libxml-2.0)

find_library(GIF_LIBRARY gif REQUIRED)
find_library(YUV_LIBRARY yuv REQUIRED)
add_library(giflib::gif UNKNOWN IMPORTED GLOBAL)
set_target_properties(giflib::gif PROPERTIES IMPORTED_LOCATION ${GIF_LIBRARY})
add_library(libyuv::yuv UNKNOWN IMPORTED GLOBAL)
set_target_properties(libyuv::yuv PROPERTIES IMPORTED_LOCATION ${YUV_LIBRARY})

find_package(benchmark QUIET)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
find_program(XVFB_RUN xvfb-run)
