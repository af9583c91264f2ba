// SPDX-License-Identifier: MIT
// Timeline of the show: the window table, the two event kinds and the
// closing thresholds. See DemoTimeline.h.
#include "show/DemoTimeline.h"

#include "effects/CiFaderGL.h"
#include "scene/CiScene.h"

#include <algorithm>
#include <cstring>

// Turns a music position in milliseconds into scene switches, camera cuts and the values they
// animate. Each step compares the position with a fixed table of windows and fires the unfired
// events whose window holds it or was passed over since the previous step. A switch selects a
// scene at its first camera and starts a fade out of black, while a cut moves the current scene to
// its next camera, raises the flash and reverses the spins. The flags let an event fire once until
// they are cleared, so a new start has to clear them before its first step. The flash and the
// angles move on separately, by elapsed time.
int g_timelineMs = 0;
// Position of the last step, the lower bound when looking for windows that were passed over. It
// counts only while g_timelineHasPrevious is true.
int g_timelinePreviousMs = 0;
// False from a clear until the first step has ended. A first step at 50000 therefore fires just
// the windows that hold 50000 and does not replay the events before it.
bool g_timelineHasPrevious = false;
// Indexed by an event's m_index, not by its row in the table. The two part after index 297: there
// is no 298, so row 298 holds index 299. The array has to reach the largest index, 301.
int g_eventFired[TIMELINE_FLAG_COUNT];
// Slot of the scene that cuts act on. Clearing the flags leaves it alone, so it keeps its value
// until a switch fires.
int g_currentScene = 0;
// Jumps to 0.2 at a cut and falls in a straight line to 0, which takes 0.2 / 0.0005 = 400 ms.
float g_flash = 0.0f;
// Runs 0, 1, 2, 0 with the cuts, whichever scene is showing. Switches do not touch it.
int g_cutCycle = 0;
// Change of each angle per millisecond, so 0.05 makes 50 per second. Cuts flip the signs and leave
// the sizes as they are.
float g_spinSpeed[3] = {0.05f, 0.075f, 0.1f};
// Running sums that are not wrapped here. They swing back and forth because the speeds change
// sign, and clearing the flags does not reset them.
float g_spinAngle[3] = {0.0f, 0.0f, 0.0f};

// Windows in ms. Cuts last 100 whole milliseconds (start < t < start + 101)
// unless the music asks for a longer one; switches open the scene in the
// first frame of a 100 ms window, except the opening switch, which also
// takes position 0.
const CiTimelineEvent g_timelineEvents[TIMELINE_EVENT_COUNT] = {
    {  0, TIMELINE_CUT,     22265,  22366, -1, false},
    {  1, TIMELINE_CUT,     25074,  25175, -1, false},
    {  2, TIMELINE_SWITCH,  26474,  26575,  7, false},  // headphone
    {  3, TIMELINE_CUT,     27854,  27955, -1, false},
    {  4, TIMELINE_CUT,     29234,  29335, -1, false},
    {  5, TIMELINE_CUT,     30534,  30635, -1, false},
    {  6, TIMELINE_CUT,     31999,  32100, -1, false},
    {  7, TIMELINE_CUT,     33389,  33490, -1, false},
    {  8, TIMELINE_CUT,     34729,  34830, -1, false},
    {  9, TIMELINE_CUT,     36174,  36275, -1, false},
    { 10, TIMELINE_CUT,     37549,  37650, -1, false},
    { 11, TIMELINE_CUT,     38919,  39020, -1, false},
    { 12, TIMELINE_CUT,     40319,  40420, -1, false},
    { 13, TIMELINE_CUT,     41709,  41810, -1, false},
    { 14, TIMELINE_CUT,     43132,  43233, -1, false},
    { 15, TIMELINE_CUT,     43839,  43940, -1, false},
    { 16, TIMELINE_CUT,     44039,  44140, -1, false},
    { 17, TIMELINE_CUT,     44209,  44310, -1, false},
    { 18, TIMELINE_CUT,     44374,  44475, -1, false},
    { 19, TIMELINE_CUT,     44489,  44590, -1, false},
    { 20, TIMELINE_CUT,     45759,  45860, -1, false},
    { 21, TIMELINE_CUT,     47274,  47375, -1, false},
    { 22, TIMELINE_CUT,     48649,  48750, -1, false},
    { 23, TIMELINE_CUT,     50037,  50138, -1, false},
    { 24, TIMELINE_CUT,     51432,  51533, -1, false},
    { 25, TIMELINE_CUT,     52821,  52922, -1, false},
    { 26, TIMELINE_CUT,     54132,  54233, -1, false},
    { 27, TIMELINE_CUT,     54971,  55072, -1, false},
    { 28, TIMELINE_CUT,     55149,  55250, -1, false},
    { 29, TIMELINE_CUT,     55282,  55383, -1, false},
    { 30, TIMELINE_CUT,     55476,  55577, -1, false},
    { 31, TIMELINE_CUT,     55604,  55705, -1, false},
    { 32, TIMELINE_CUT,     58382,  58561, -1, false},
    { 33, TIMELINE_CUT,     58889,  59277, -1, false},
    { 34, TIMELINE_CUT,     59412,  60204, -1, false},
    { 35, TIMELINE_CUT,     60799,  61145, -1, false},
    { 36, TIMELINE_CUT,     63908,  64154, -1, false},
    { 37, TIMELINE_CUT,     64435,  64818, -1, false},
    { 38, TIMELINE_CUT,     64980,  65818, -1, false},
    { 39, TIMELINE_CUT,     66349,  66672, -1, false},
    { 40, TIMELINE_CUT,     66771,  66872, -1, false},
    { 41, TIMELINE_CUT,     76394,  76495, -1, false},
    { 42, TIMELINE_CUT,     77103,  77204, -1, false},
    { 43, TIMELINE_CUT,     77321,  77422, -1, false},
    { 44, TIMELINE_CUT,     77499,  77600, -1, false},
    { 45, TIMELINE_CUT,     77667,  77768, -1, false},
    { 46, TIMELINE_CUT,     77767,  77868, -1, false},
    { 47, TIMELINE_CUT,     79162,  79263, -1, false},
    { 48, TIMELINE_CUT,     80539,  80640, -1, false},
    { 49, TIMELINE_CUT,     81930,  82031, -1, false},
    { 50, TIMELINE_CUT,     82644,  82745, -1, false},
    { 51, TIMELINE_CUT,     82817,  82918, -1, false},
    { 52, TIMELINE_CUT,     83312,  83413, -1, false},
    { 53, TIMELINE_CUT,     84685,  84786, -1, false},
    { 54, TIMELINE_CUT,     86071,  86172, -1, false},
    { 55, TIMELINE_CUT,     87480,  87581, -1, false},
    { 56, TIMELINE_CUT,     88262,  88363, -1, false},
    { 57, TIMELINE_CUT,     88421,  88522, -1, false},
    { 58, TIMELINE_CUT,     88580,  88681, -1, false},
    { 59, TIMELINE_CUT,     88758,  88859, -1, false},
    { 60, TIMELINE_CUT,     88867,  88968, -1, false},
    { 61, TIMELINE_CUT,     90189,  90290, -1, false},
    { 62, TIMELINE_CUT,     91639,  91740, -1, false},
    { 63, TIMELINE_CUT,     93030,  93131, -1, false},
    { 64, TIMELINE_CUT,     93721,  93822, -1, false},
    { 65, TIMELINE_CUT,     93908,  94009, -1, false},
    { 66, TIMELINE_CUT,     94417,  94518, -1, false},
    { 67, TIMELINE_CUT,     95712,  95813, -1, false},
    { 68, TIMELINE_CUT,     97099,  97200, -1, false},
    { 69, TIMELINE_CUT,     98558,  98659, -1, false},
    { 70, TIMELINE_CUT,     99349,  99450, -1, false},
    { 71, TIMELINE_CUT,     99508,  99609, -1, false},
    { 72, TIMELINE_CUT,     99689,  99790, -1, false},
    { 73, TIMELINE_CUT,     99849,  99950, -1, false},
    { 74, TIMELINE_CUT,     99962, 100063, -1, false},
    { 75, TIMELINE_CUT,    101330, 101431, -1, false},
    { 76, TIMELINE_CUT,    102739, 102840, -1, false},
    { 77, TIMELINE_CUT,    104062, 104163, -1, false},
    { 78, TIMELINE_CUT,    105508, 105609, -1, false},
    { 79, TIMELINE_CUT,    106849, 106950, -1, false},
    { 80, TIMELINE_CUT,    108289, 108390, -1, false},
    { 81, TIMELINE_CUT,    109680, 109781, -1, false},
    { 82, TIMELINE_CUT,    111053, 111154, -1, false},
    { 83, TIMELINE_CUT,    112417, 112518, -1, false},
    { 84, TIMELINE_CUT,    113880, 113981, -1, false},
    { 85, TIMELINE_CUT,    115226, 115327, -1, false},
    { 86, TIMELINE_CUT,    116608, 116709, -1, false},
    { 87, TIMELINE_CUT,    117917, 118018, -1, false},
    { 88, TIMELINE_CUT,    119389, 119490, -1, false},
    { 89, TIMELINE_CUT,    120689, 120790, -1, false},
    { 90, TIMELINE_CUT,    121539, 121640, -1, false},
    { 91, TIMELINE_CUT,    121703, 121804, -1, false},
    { 92, TIMELINE_CUT,    121903, 122004, -1, false},
    { 93, TIMELINE_CUT,    122035, 122136, -1, false},
    { 94, TIMELINE_CUT,    122180, 122281, -1, false},
    { 95, TIMELINE_CUT,    127717, 127818, -1, false},
    { 96, TIMELINE_CUT,    128326, 128427, -1, false},
    { 97, TIMELINE_CUT,    129094, 129195, -1, false},
    { 98, TIMELINE_CUT,    129630, 129731, -1, false},
    { 99, TIMELINE_CUT,    130494, 130595, -1, false},
    {100, TIMELINE_CUT,    131094, 131195, -1, false},
    {101, TIMELINE_CUT,    131871, 131972, -1, false},
    {102, TIMELINE_CUT,    133276, 133377, -1, false},
    {103, TIMELINE_CUT,    133876, 133977, -1, false},
    {104, TIMELINE_CUT,    134662, 134763, -1, false},
    {105, TIMELINE_CUT,    135267, 135368, -1, false},
    {106, TIMELINE_CUT,    136039, 136140, -1, false},
    {107, TIMELINE_CUT,    136644, 136745, -1, false},
    {108, TIMELINE_CUT,    137430, 137531, -1, false},
    {109, TIMELINE_CUT,    138030, 138131, -1, false},
    {110, TIMELINE_CUT,    138812, 138913, -1, false},
    {111, TIMELINE_CUT,    139435, 139536, -1, false},
    {112, TIMELINE_CUT,    140199, 140300, -1, false},
    {113, TIMELINE_CUT,    140812, 140913, -1, false},
    {114, TIMELINE_CUT,    141594, 141695, -1, false},
    {115, TIMELINE_CUT,    142976, 143077, -1, false},
    {116, TIMELINE_CUT,    143744, 143845, -1, false},
    {117, TIMELINE_CUT,    143889, 143990, -1, false},
    {118, TIMELINE_CUT,    144099, 144200, -1, false},
    {119, TIMELINE_CUT,    144239, 144340, -1, false},
    {120, TIMELINE_CUT,    144349, 144450, -1, false},
    {121, TIMELINE_CUT,    144726, 144827, -1, false},
    {122, TIMELINE_CUT,    147126, 147227, -1, false},
    {123, TIMELINE_CUT,    148526, 148627, -1, false},
    {124, TIMELINE_CUT,    149912, 150013, -1, false},
    {125, TIMELINE_CUT,    151303, 151404, -1, false},
    {126, TIMELINE_CUT,    152680, 152781, -1, false},
    {127, TIMELINE_CUT,    154067, 154168, -1, false},
    {128, TIMELINE_CUT,    155458, 155559, -1, false},
    {129, TIMELINE_CUT,    156844, 156945, -1, false},
    {130, TIMELINE_CUT,    158230, 158331, -1, false},
    {131, TIMELINE_CUT,    159621, 159722, -1, false},
    {132, TIMELINE_CUT,    161008, 161109, -1, false},
    {133, TIMELINE_CUT,    162399, 162500, -1, false},
    {134, TIMELINE_CUT,    163785, 163886, -1, false},
    {135, TIMELINE_CUT,    165162, 165263, -1, false},
    {136, TIMELINE_CUT,    165935, 166036, -1, false},
    {137, TIMELINE_CUT,    166094, 166195, -1, false},
    {138, TIMELINE_CUT,    166267, 166368, -1, false},
    {139, TIMELINE_CUT,    166444, 166545, -1, false},
    {140, TIMELINE_CUT,    166558, 166659, -1, false},
    {141, TIMELINE_CUT,    169349, 169450, -1, false},
    {142, TIMELINE_CUT,    171582, 171683, -1, false},
    {143, TIMELINE_CUT,    174862, 174963, -1, false},
    {144, TIMELINE_CUT,    177653, 177754, -1, false},
    {145, TIMELINE_CUT,    180412, 180513, -1, false},
    {146, TIMELINE_CUT,    183182, 183283, -1, false},
    {147, TIMELINE_CUT,    185958, 186059, -1, false},
    {148, TIMELINE_CUT,    188103, 188204, -1, false},
    {149, TIMELINE_CUT,    188289, 188390, -1, false},
    {150, TIMELINE_CUT,    188480, 188581, -1, false},
    {151, TIMELINE_CUT,    188630, 188731, -1, false},
    {152, TIMELINE_CUT,    188744, 188845, -1, false},
    {153, TIMELINE_CUT,    191476, 191577, -1, false},
    {154, TIMELINE_CUT,    194253, 194354, -1, false},
    {155, TIMELINE_CUT,    197030, 197131, -1, false},
    {156, TIMELINE_CUT,    199844, 199945, -1, false},
    {157, TIMELINE_CUT,    202608, 202709, -1, false},
    {158, TIMELINE_CUT,    205330, 205431, -1, false},
    {159, TIMELINE_CUT,    208149, 208250, -1, false},
    {160, TIMELINE_SWITCH, 210953, 212054, 14, false},  // ende
    {161, TIMELINE_CUT,    222376, 222477, -1, false},
    {162, TIMELINE_SWITCH,      0,    100,  3, true },  // sunstar
    {163, TIMELINE_SWITCH,  11221,  11322,  5, false},  // kind
    {164, TIMELINE_SWITCH,  21110,  21211, 13, false},  // frauheadphone
    {165, TIMELINE_CUT,    123132, 123250, -1, false},
    {166, TIMELINE_CUT,    123557, 123741, -1, false},
    {167, TIMELINE_CUT,    124257, 124366, -1, false},
    {168, TIMELINE_CUT,    124949, 125025, -1, false},
    {169, TIMELINE_CUT,    122440, 122583, -1, false},
    {170, TIMELINE_CUT,    125132, 125225, -1, false},
    {171, TIMELINE_CUT,    125282, 125383, -1, false},
    {172, TIMELINE_CUT,    125465, 125558, -1, false},
    {173, TIMELINE_CUT,    125640, 125758, -1, false},
    {174, TIMELINE_CUT,    125815, 125900, -1, false},
    {175, TIMELINE_CUT,    125990, 126100, -1, false},
    {176, TIMELINE_CUT,    126165, 126266, -1, false},
    {177, TIMELINE_CUT,    126324, 126433, -1, false},
    {178, TIMELINE_CUT,    126499, 126625, -1, false},
    {179, TIMELINE_CUT,    126682, 126783, -1, false},
    {180, TIMELINE_CUT,    126865, 126958, -1, false},
    {181, TIMELINE_CUT,    127015, 127125, -1, false},
    {182, TIMELINE_CUT,    127207, 127308, -1, false},
    {183, TIMELINE_CUT,    166899, 167000, -1, false},
    {184, TIMELINE_CUT,    167907, 168008, -1, false},
    {185, TIMELINE_CUT,    168549, 168650, -1, false},
    {186, TIMELINE_CUT,    169890, 169991, -1, false},
    {187, TIMELINE_CUT,    170715, 170816, -1, false},
    {188, TIMELINE_CUT,    171407, 171508, -1, false},
    {189, TIMELINE_CUT,    172099, 172200, -1, false},
    {190, TIMELINE_CUT,    172690, 172791, -1, false},
    {191, TIMELINE_CUT,    173482, 173583, -1, false},
    {192, TIMELINE_CUT,    174090, 174191, -1, false},
    {193, TIMELINE_CUT,    175474, 175575, -1, false},
    {194, TIMELINE_CUT,    176249, 176350, -1, false},
    {195, TIMELINE_CUT,    176949, 177050, -1, false},
    {196, TIMELINE_CUT,    177124, 177225, -1, false},
    {197, TIMELINE_CUT,    178165, 178266, -1, false},
    {198, TIMELINE_CUT,    179032, 179133, -1, false},
    {199, TIMELINE_CUT,    179640, 179741, -1, false},
    {200, TIMELINE_CUT,    181024, 181125, -1, false},
    {201, TIMELINE_CUT,    181799, 181900, -1, false},
    {202, TIMELINE_CUT,    182490, 182591, -1, false},
    {203, TIMELINE_CUT,    182674, 182775, -1, false},
    {204, TIMELINE_CUT,    183790, 183891, -1, false},
    {205, TIMELINE_CUT,    184582, 184683, -1, false},
    {206, TIMELINE_CUT,    185199, 185300, -1, false},
    {207, TIMELINE_CUT,    186590, 186691, -1, false},
    {208, TIMELINE_CUT,    187349, 187450, -1, false},
    {209, TIMELINE_CUT,    188065, 188166, -1, false},
    {210, TIMELINE_CUT,    189357, 189458, -1, false},
    {211, TIMELINE_CUT,    190132, 190233, -1, false},
    {212, TIMELINE_CUT,    190749, 190850, -1, false},
    {213, TIMELINE_CUT,    192115, 192216, -1, false},
    {214, TIMELINE_CUT,    192907, 193008, -1, false},
    {215, TIMELINE_CUT,    193607, 193708, -1, false},
    {216, TIMELINE_CUT,    193782, 193883, -1, false},
    {217, TIMELINE_CUT,    194899, 195000, -1, false},
    {218, TIMELINE_CUT,    195565, 195666, -1, false},
    {219, TIMELINE_CUT,    196282, 196383, -1, false},
    {220, TIMELINE_CUT,    197590, 197691, -1, false},
    {221, TIMELINE_CUT,    198440, 198541, -1, false},
    {222, TIMELINE_CUT,    199157, 199258, -1, false},
    {223, TIMELINE_CUT,    199324, 199425, -1, false},
    {224, TIMELINE_CUT,    200440, 200541, -1, false},
    {225, TIMELINE_CUT,    201224, 201325, -1, false},
    {226, TIMELINE_CUT,    201832, 201933, -1, false},
    {227, TIMELINE_CUT,    203224, 203325, -1, false},
    {228, TIMELINE_CUT,    203990, 204091, -1, false},
    {229, TIMELINE_CUT,    204690, 204791, -1, false},
    {230, TIMELINE_CUT,    204874, 204975, -1, false},
    {231, TIMELINE_CUT,    205990, 206091, -1, false},
    {232, TIMELINE_CUT,    206774, 206875, -1, false},
    {233, TIMELINE_CUT,    207382, 207483, -1, false},
    {234, TIMELINE_CUT,    208682, 208783, -1, false},
    {235, TIMELINE_CUT,    209540, 209641, -1, false},
    {236, TIMELINE_CUT,    210149, 210250, -1, false},
    {237, TIMELINE_CUT,     21682,  21783, -1, false},
    {238, TIMELINE_CUT,     21832,  21933, -1, false},
    {239, TIMELINE_CUT,     22015,  22116, -1, false},
    {240, TIMELINE_CUT,     22207,  22308, -1, false},
    {241, TIMELINE_CUT,     22632,  22733, -1, false},
    {242, TIMELINE_CUT,     23340,  23441, -1, false},
    {243, TIMELINE_CUT,     23682,  23783, -1, false},
    {244, TIMELINE_CUT,     26099,  26200, -1, false},
    {245, TIMELINE_CUT,     27515,  27616, -1, false},
    {246, TIMELINE_CUT,     28882,  28983, -1, false},
    {247, TIMELINE_CUT,     32374,  32475, -1, false},
    {248, TIMELINE_CUT,     35124,  35225, -1, false},
    {249, TIMELINE_CUT,     37932,  38033, -1, false},
    {250, TIMELINE_CUT,     40707,  40808, -1, false},
    {251, TIMELINE_CUT,     42074,  42175, -1, false},
    {252, TIMELINE_CUT,     50399,  50500, -1, false},
    {253, TIMELINE_CUT,     51774,  51875, -1, false},
    {254, TIMELINE_CUT,     78124,  78225, -1, false},
    {255, TIMELINE_CUT,     80899,  81000, -1, false},
    {256, TIMELINE_CUT,     83682,  83783, -1, false},
    {257, TIMELINE_CUT,     86474,  86575, -1, false},
    {258, TIMELINE_CUT,    147490, 147591, -1, false},
    {259, TIMELINE_CUT,    150282, 150383, -1, false},
    {260, TIMELINE_SWITCH,  31999,  32100,  4, false},  // lorn1
    {261, TIMELINE_SWITCH,  37549,  37650, 10, false},  // quadshit
    {262, TIMELINE_SWITCH,  43124,  43225,  1, false},  // ziravav
    {263, TIMELINE_SWITCH,  48490,  48591,  4, false},  // lorn1
    {264, TIMELINE_SWITCH,  55599,  55700,  8, false},  // greetings
    {265, TIMELINE_SWITCH,  79165,  79266, 12, false},  // credits
    {266, TIMELINE_SWITCH,  84690,  84791,  9, false},  // vigil
    {267, TIMELINE_SWITCH,  90407,  90508,  9, false},  // vigil
    {268, TIMELINE_SWITCH,  95807,  95908,  2, false},  // kamera
    {269, TIMELINE_SWITCH,  99349,  99450, 11, false},  // a
    {270, TIMELINE_SWITCH, 122174, 122275,  6, false},  // boxen
    {271, TIMELINE_SWITCH, 142982, 143083, 10, false},  // quadshit
    {272, TIMELINE_CUT,    145757, 145858, -1, false},
    {273, TIMELINE_SWITCH, 165940, 166041, 13, false},  // frauheadphone
    {274, TIMELINE_CUT,     69482,  69583, -1, false},
    {275, TIMELINE_CUT,     72249,  72350, -1, false},
    {276, TIMELINE_CUT,     70849,  70950, -1, false},
    {277, TIMELINE_CUT,     68090,  68191, -1, false},
    {278, TIMELINE_CUT,     74507,  74608, -1, false},
    {279, TIMELINE_CUT,     73440,  73541, -1, false},
    {280, TIMELINE_CUT,     75399,  75500, -1, false},
    {281, TIMELINE_SWITCH, 151307, 151408, 12, false},  // credits
    {282, TIMELINE_SWITCH, 156857, 156958, 13, false},  // frauheadphone
    {283, TIMELINE_SWITCH, 162407, 162508,  7, false},  // headphone
    {284, TIMELINE_SWITCH, 166690, 166791, 10, false},  // quadshit
    {285, TIMELINE_SWITCH, 169674, 169775, 11, false},  // a
    {286, TIMELINE_SWITCH, 177999, 178100,  9, false},  // vigil
    {287, TIMELINE_SWITCH, 183549, 183650,  6, false},  // boxen
    {288, TIMELINE_SWITCH, 189099, 189200,  1, false},  // ziravav
    {289, TIMELINE_SWITCH, 194649, 194750,  2, false},  // kamera
    {290, TIMELINE_SWITCH, 200207, 200308,  4, false},  // lorn1
    {291, TIMELINE_SWITCH, 205990, 206091,  7, false},  // headphone
    {292, TIMELINE_SWITCH, 206782, 206883, 13, false},  // frauheadphone
    {293, TIMELINE_SWITCH, 207374, 207475,  5, false},  // kind
    {294, TIMELINE_SWITCH, 208149, 208250,  4, false},  // lorn1
    {295, TIMELINE_SWITCH, 208674, 208775,  7, false},  // headphone
    {296, TIMELINE_SWITCH, 209540, 209641, 13, false},  // frauheadphone
    {297, TIMELINE_SWITCH, 210157, 210258,  5, false},  // kind
    {299, TIMELINE_CUT,     13311,  13412, -1, false},
    {300, TIMELINE_CUT,     16074,  16175, -1, false},
    {301, TIMELINE_CUT,     18161,  18262, -1, false},
};

namespace {

// Together with the decay below this sets how long a flash lasts; changing one alone changes the
// duration as well.
const float FLASH_AT_CUT = 0.2f;
const float FLASH_DECAY_PER_MS = 0.0005f;
const float FADE_FROM_SPEED_AT_SWITCH = 0.005f;  // 200 ms out of black

// Both tracks of the camera that has just become current start over at their
// first key. A scene without cameras has nothing to restart.
void restartCamera(CiScene* pScene)
{
    // A negative or zero count is tested together with the null pointers, because the camera array
    // may only be indexed when it has entries.
    if (!pScene || !pScene->m_pCameras || pScene->m_cameraCount <= 0) return;
    // The index is checked here because callers set it without looking at the array: a switch
    // writes 0 whatever the scene holds.
    if (pScene->m_currentCamera < 0 || pScene->m_currentCamera >= pScene->m_cameraCount) return;
    CiCamera& camera = pScene->m_pCameras[pScene->m_currentCamera];
    // Position and target are separate tracks, so both need the mark. With one left out, the
    // camera would start its path again while its aim carried on from the old time, or the other
    // way round.
    camera.m_positionTrack.m_restart = true;
    camera.m_targetTrack.m_restart = true;
}

// Keeps an index given from outside within g_eventFired. The two event functions do nothing at all
// for an index that fails this test.
bool validFlag(int e)
{
    return e >= 0 && e < TIMELINE_FLAG_COUNT;
}

// First whole millisecond the window contains.
int windowFirstMs(const CiTimelineEvent& event)
{
    // Positions are whole milliseconds, so an exclusive start of 22265 first admits 22266. The
    // opening switch, with its inclusive start, admits 0 itself.
    return event.m_inclusiveStart ? event.m_start : event.m_start + 1;
}

// The frame of a steady 60 fps run (frame k at floor(k * 1000 / 60) ms) that
// first lies in the window. That run fires each event there, those of one
// frame in index order; events caught up after a slow frame fire in the same
// order, so that a switch meets the same cuts before it as in that run. The
// opening millisecond alone would not do: switch 262 opens 8 ms before cut
// 14, yet one 60 fps frame meets both and the cut goes first.
int steadyFrameReaching(const CiTimelineEvent& event)
{
    // Rounds up to the smallest k whose frame time is not before the window's first millisecond.
    // Switch 262 begins at 43125, and (43125 * 60 + 999) / 1000 = 2588; cut 14 begins at 43133 and
    // also gives 2588, the frame at 43133 ms. The product stays far inside an int for the times in
    // the table.
    const int first = windowFirstMs(event);
    return first > 0 ? (first * 60 + 999) / 1000 : 0;
}

}  // namespace

// The end is exclusive. Cut 0 with 22265 and 22366 holds 22266 to 22365, and the opening switch
// with 0 and 100 holds 0 to 99, which is 100 positions in both cases.
bool timelineWindowContains(const CiTimelineEvent& event, int timeMs)
{
    bool afterStart = event.m_inclusiveStart ? timeMs >= event.m_start : timeMs > event.m_start;
    return afterStart && timeMs < event.m_end;
}

// True when a whole window lies strictly between two positions, so that neither frame landed in
// it. With frames at 22260 and 22400, cut 0 (22266 to 22365) was passed over. With frames at 22270
// and 22400 it was not, as the first of them was inside and could fire it.
bool timelineWindowBetween(const CiTimelineEvent& event, int afterMs, int beforeMs)
{
    // First and last whole millisecond the window contains.
    const int first = windowFirstMs(event);
    const int last = event.m_end - 1;
    // The first comparison rejects an empty window. The strict comparisons keep this case apart
    // from a window that holds either position, and they make the result false when the position
    // has moved backwards.
    return first <= last && first > afterMs && last < beforeMs;
}

// Looks at times only, not at the fired flags, so it stays true for an event that has already
// fired. timelineStep makes the same two tests itself because it has to keep the two cases in
// separate lists; a change to the rule belongs in both places.
bool timelineEventDue(const CiTimelineEvent& event, bool hasPrevious, int previousMs, int timeMs)
{
    if (timelineWindowContains(event, timeMs)) return true;
    return hasPrevious && timelineWindowBetween(event, previousMs, timeMs);
}

// Finds the earliest unfired switch that opens after afterMs and returns its first millisecond, or
// -1 when there is none, in which case *pScene is left as it was. With no flags set and afterMs at
// 26000, the answer is 26475 and scene 7.
int nextSceneSwitchMs(int afterMs, int* pScene)
{
    int nextMs = -1;
    // The whole table is searched, since rows are not in time order: the switch at 210953 is row
    // 160 and the one at 0 is row 162.
    for (int i = 0; i < TIMELINE_EVENT_COUNT; ++i) {
        const CiTimelineEvent& event = g_timelineEvents[i];
        if (event.m_kind != TIMELINE_SWITCH || g_eventFired[event.m_index]) continue;
        const int first = windowFirstMs(event);
        // A switch opening exactly at afterMs does not count, so finding the opening switch takes
        // an afterMs below 0. A negative nextMs means nothing has been found yet, which works
        // because no window in the table begins before 0. Of two equal times the earlier row
        // stays.
        if (first > afterMs && (nextMs < 0 || first < nextMs)) {
            nextMs = first;
            if (pScene) *pScene = event.m_scene;
        }
    }
    return nextMs;
}

// Makes every event ready to fire again and forgets the last position. The current scene, flash,
// cut cycle, spin speeds and angles carry over into the new start.
void clearTimelineFlags()
{
    memset(g_eventFired, 0, sizeof(g_eventFired));
    g_timelinePreviousMs = 0;
    // Zeroing the position would not be enough: with this still true, a first step at 50000 would
    // count every window between 0 and 50000 as passed over and fire it.
    g_timelineHasPrevious = false;
}

// Fires event e by making scene slot s current from its first camera. It has no effect when e is
// out of range or has fired before. Switching to the scene already showing, as event 267 does if
// scene 9 is still current, starts that scene's first camera again.
void switchScene(int e, int s, CiScene* const* scenes, CiFaderGL* pFader)
{
    if (!validFlag(e) || g_eventFired[e]) return;
    // Marked before the slot is checked, so an event with an unusable slot is used up instead of
    // being tried again in each frame of its window.
    g_eventFired[e] = 1;
    if (s < 0 || s >= TIMELINE_SCENE_COUNT) return;

    // Set even when the slot holds no scene object, so later cuts refer to this slot and not to
    // the previous one.
    g_currentScene = s;
    CiScene* pScene = scenes ? scenes[s] : nullptr;
    if (pScene) {
        // Has to come before the restart, which acts on whichever camera is current. A scene that
        // is shown again also returns to camera 0 here, wherever earlier cuts had left it.
        pScene->m_currentCamera = 0;
        restartCamera(pScene);
    }
    // The opacity is left alone: a fade that runs goes on from where it is.
    if (pFader) {
        pFader->m_fadeFromSpeed = FADE_FROM_SPEED_AT_SWITCH;
        pFader->m_fadeFromActive = true;
    }
}

// Fires event e by moving the current scene to its next camera. The flash, the cycle and the spins
// change even when there is no scene object, so they stay in step with the music.
void cutCamera(int e, CiScene* const* scenes)
{
    if (!validFlag(e) || g_eventFired[e]) return;
    g_eventFired[e] = 1;

    CiScene* pScene = nullptr;
    if (scenes && g_currentScene >= 0 && g_currentScene < TIMELINE_SCENE_COUNT)
        pScene = scenes[g_currentScene];
    if (pScene) {
        pScene->m_currentCamera += 1;
        // With three cameras the cuts go 0, 1, 2, 0. With a single camera the index returns to 0,
        // and the cut shows as that camera starting its path again. With none it also becomes 0,
        // and the restart finds nothing to do.
        if (pScene->m_currentCamera >= pScene->m_cameraCount) pScene->m_currentCamera = 0;
        restartCamera(pScene);
    }

    g_cutCycle += 1;
    if (g_cutCycle > 2) g_cutCycle = 0;
    // Assigned, not added, so cuts in quick succession never push it above 0.2. Cuts 45 and 46
    // open 100 ms apart: the flash falls to about 0.15 and then returns to 0.2.
    g_flash = FLASH_AT_CUT;
    // Reverses the direction and keeps the pace, so after an even number of cuts the spins turn
    // the way they did before.
    for (int i = 0; i < 3; ++i) g_spinSpeed[i] = -g_spinSpeed[i];
}

// Fires everything due at timeMs, once per frame, and remembers the position for the next call.
// The work is in two passes: rows are collected first and fired afterwards, so that the
// passed-over ones can be put in order before any of them acts.
void timelineStep(int timeMs, CiScene* const* scenes, CiFaderGL* pFader)
{
    g_timelineMs = timeMs;
    // Windows that closed before this frame (a slow or stalled frame passed
    // over them) go first, in the order a steady 60 fps run fired them; then
    // the windows that hold this frame's position, in index order, so that a
    // cut listed before a switch acts on the old scene and the switch's
    // camera 0 stands.
    int caughtUp[TIMELINE_EVENT_COUNT];
    // Both lists have room for the whole table, since one long stall can pass over any number of
    // windows.
    int inside[TIMELINE_EVENT_COUNT];
    int caughtUpCount = 0;
    int insideCount = 0;
    for (int i = 0; i < TIMELINE_EVENT_COUNT; ++i) {
        const CiTimelineEvent& event = g_timelineEvents[i];
        if (g_eventFired[event.m_index]) continue;
        // Tested first, because a window that holds the position is not one that was passed over.
        // Windows that closed before the very first step match neither test, then or later, and
        // stay unfired.
        if (timelineWindowContains(event, timeMs))
            inside[insideCount++] = i;  // rows are in index order
        else if (g_timelineHasPrevious && timelineWindowBetween(event, g_timelinePreviousMs, timeMs))
            caughtUp[caughtUpCount++] = i;
    }
    // Falling back to the row number gives a complete order, so the result does not depend on how
    // std::sort treats equal elements. In a step from 48450 to 48800, switch 263 reaches frame
    // 2910 and cut 22 frame 2919. The switch goes first despite its higher row, and the cut then
    // moves the new scene on from camera 0; by row alone the cut would have been spent on the old
    // scene.
    std::sort(caughtUp, caughtUp + caughtUpCount, [](int a, int b) {
        const int frameA = steadyFrameReaching(g_timelineEvents[a]);
        const int frameB = steadyFrameReaching(g_timelineEvents[b]);
        return frameA != frameB ? frameA < frameB : a < b;
    });
    // Walks the two lists as one. With two rows caught up and one inside, k = 2 reads inside[0].
    for (int k = 0; k < caughtUpCount + insideCount; ++k) {
        const int row = k < caughtUpCount ? caughtUp[k] : inside[k - caughtUpCount];
        const CiTimelineEvent& event = g_timelineEvents[row];
        // Any kind other than a switch is handled as a cut, so a third kind would need its own
        // branch here.
        if (event.m_kind == TIMELINE_SWITCH)
            switchScene(event.m_index, event.m_scene, scenes, pFader);
        else
            cutCamera(event.m_index, scenes);
    }
    // Stored last, as the collecting loop above still compares against the previous frame's
    // position.
    g_timelinePreviousMs = timeMs;
    g_timelineHasPrevious = true;
}

// Starts the closing fade and reports when the show is over; acting on the result is left to the
// caller. Both tests are plain "later than" comparisons without a flag, so a stall that jumps past
// a threshold is noticed at the next call. Without a fader the fade is skipped, but the end is
// still reported.
bool timelineEndStep(int timeMs, CiFaderGL* pFader)
{
    if (timeMs > TIMELINE_FADE_OUT_AFTER_MS && pFader) pFader->m_fadeToActive = true;
    return timeMs > TIMELINE_QUIT_AFTER_MS;
}

void timelineAdvance(float deltaMs)
{
    for (int i = 0; i < 3; ++i) g_spinAngle[i] += g_spinSpeed[i] * deltaMs;
    g_flash -= FLASH_DECAY_PER_MS * deltaMs;
    // Stops the decay at zero; without it the flash would turn negative 400 ms after a cut.
    // Written as "not greater than", the test also turns a NaN into 0.
    if (!(g_flash > 0.0f)) g_flash = 0.0f;
}
