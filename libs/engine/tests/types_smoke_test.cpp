/*
 * Pins the number of edit variants at 82, so adding or removing one fails here.
 */
#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"

TEST(EditTypes, Compile) { EXPECT_EQ(folium_engine::EDIT_VARIANTS, 82u); }
