# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build-release/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("platform")
subdirs("core")
subdirs("dialer_link")
subdirs("campaign")
subdirs("dialer_sim")
subdirs("auxiliary")
subdirs("app")
