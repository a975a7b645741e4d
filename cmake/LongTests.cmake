# The tests that take longest under the sanitizers, with about how many seconds each took on
# two cores. CTest starts the tests it holds as costly first; on a fresh build it has no
# timings of its own, so without these the longest ones, listed last, started last and ran
# on after everything else had ended. Read by folium_display_test and, when CTest lists
# each test binary's suites, by TestSuitesList.cmake.
set(FOLIUM_LONG_TESTS
    ExportCorpusSweep=82 LaterReads=68 HiddenDraws=56
    FrameDamage=52 ExportPageText=47 CheckContent=46 ExtractPage=41 HostileComments=41
    quire_page_down_window=40 quire_scroll_frames_window=38 quire_compare_window=33
    Preferences=28 CameraFamily=28 quire_ocr_window=27 WordSpliceSweep=25 FormCalcProbe=25
    quire_link_props_window=21 TagListing=21 quire_everyday_window=21 Quire=21
    quire_create_window=21 ProbeSigning=21)

# The cost FOLIUM_LONG_TESTS gives `name`, in `out`; empty for a test not listed.
function(folium_long_test_cost name out)
  set(cost "")
  foreach(entry IN LISTS FOLIUM_LONG_TESTS)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(cost ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} "${cost}" PARENT_SCOPE)
endfunction()
