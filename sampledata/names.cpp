// SPDX-License-Identifier: MIT
#include "sampledata/names.h"

#include <array>
#include <string_view>
#include <vector>

namespace turfbook::sampledata {

namespace {

// N is deduced from the list, so a list can grow or shrink with no count to update. The choice is
// uniform: a word listed twice comes up twice as often. The view returned points into a string
// literal, so it stays valid for the whole run.
template <size_t N>
std::string_view Pick(Rng& rng, const std::array<std::string_view, N>& words) {
  // Below(N) must stay under N, so the index runs from 0 to N - 1 and the list can't be empty. The
  // word is chosen by its position, so adding, removing or moving a word changes which names a
  // given seed produces, even for draws that never touch the new word.
  return words[rng.Below(static_cast<uint32_t>(N))];
}

// ---- horse name words ----

constexpr auto kAdjectives = std::to_array<std::string_view>({
    "BOLD",     "BRAVE",    "SWIFT",    "LUCKY",    "WILD",     "NOBLE",    "ROYAL",
    "GOLDEN",   "SILVER",   "SILENT",   "DARK",     "BRIGHT",   "QUIET",    "SECRET",
    "HIDDEN",   "SMOOTH",   "SLY",      "CLEVER",   "MIGHTY",   "GRAND",    "MAGIC",
    "MYSTIC",   "RAPID",    "RED",      "BLUE",     "GREEN",    "BLACK",    "WHITE",
    "SCARLET",  "COPPER",   "IRON",     "STORMY",   "SUNNY",    "WINDY",    "FROSTY",
    "MIDNIGHT", "MORNING",  "EVENING",  "SOUTHERN", "NORTHERN", "WESTERN",  "EASTERN",
    "COUNTRY",  "CITY",     "RUSTIC",   "ANCIENT",  "MODERN",   "CLASSIC",  "ELEGANT",
    "FANCY",    "HUMBLE",   "PROUD",    "FIERCE",   "GENTLE",   "HAPPY",    "JOLLY",
    "MERRY",    "SASSY",    "SAVVY",    "SHARP",    "SLICK",    "STEADY",   "STRONG",
    "TOUGH",    "TRUE",     "VALIANT",  "WISE",     "WITTY",    "ZESTY",    "DASHING",
    "DAZZLING", "DEVIOUS",  "DIVINE",   "DOUBLE",   "EARLY",    "ELECTRIC", "EPIC",
    "FAMOUS",   "FEARLESS", "FIERY",    "FLASHY",   "FLYING",   "FOOLISH",  "FREE",
    "FRISKY",   "GALLANT",  "GIANT",    "GLORIOUS", "GRACEFUL", "GREAT",    "HARDY",
    "HEAVENLY", "HIGH",     "HONEST",   "HOT",      "ICY",      "IDLE",     "IMPERIAL",
    "INSTANT",  "JAZZY",    "JUST",     "KEEN",     "KINGLY",   "LAST",     "LATE",
    "LEGAL",    "LITTLE",   "LIVELY",   "LONE",     "LONG",     "LOST",     "LOYAL",
    "MAJOR",    "MELLOW",   "MISTY",    "MOONLIT",  "NATIVE",   "NIFTY",    "NIMBLE",
    "OCEAN",    "OLD",      "OPEN",     "PERFECT",  "PLAIN",    "POLAR",    "PRIME",
    "PRIVATE",  "QUICK",    "RARE",     "READY",    "RESTLESS", "RICH",     "RISING",
    "ROCKY",    "ROUGH",    "RUNAWAY",  "SACRED",   "SALTY",    "SAVAGE",   "SECOND",
    "SERIOUS",  "SHINING",  "SHY",      "SIMPLE",   "SINGLE",   "SLEEPY",   "SMART",
    "SNAPPY",   "SOLAR",    "SOLID",    "SPARKLING","SPEEDY",   "SPICY",    "SPLENDID",
    "STARRY",   "STEALTHY", "STERLING", "STILL",    "SUDDEN",   "SUPREME",  "SWEET",
    "TALL",     "TIMELY",   "TINY",     "TOP",      "TRICKY",   "TROPICAL", "TWILIGHT",
    "ULTIMATE", "UNTAMED",  "URBAN",    "VELVET",   "VIVID",    "WANDERING","WARM",
    "WICKED",   "WINNING",  "YOUNG",    "ZEALOUS",  "AMBER",    "ARCTIC",   "AUTUMN",
    "BALMY",    "BIG",      "BITTER",   "BLAZING",  "BREEZY",   "BROKEN",   "BURNING",
    "CALM",     "CAPITAL",  "CARELESS", "CELTIC",   "CHARMED",  "CHEEKY",   "CLEAR",
    "COOL",     "COSMIC",   "CRIMSON",  "CRYSTAL",  "CURIOUS",  "DANDY",    "DEEP",
    "DESERT",   "DIAMOND",  "DUSTY",    "EMERALD",  "EXTRA",    "FAIR",     "FAITHFUL",
    "FINAL",    "FIRST",    "FOREVER",  "FORTUNATE","FRANTIC",  "GILDED",   "GLOWING",
    "GRIZZLY",  "HARBOR",   "HARVEST",  "HOLLOW",   "INDIGO",   "IVORY",    "JADED",
    "LUNAR",    "MARBLE",   "MIDWAY",   "MOUNTAIN", "NAUGHTY",  "NEON",     "PAPER",
    "PRAIRIE",  "PURPLE",   "RADIANT",  "RAINY",    "RIVER",    "SCENIC",   "SHADY",
    "SILK",     "SNOWY",    "SPRING",   "SUMMER",   "WINTER",   "VINTAGE",  "VIRTUAL",
    "WOODEN",   "ZIPPY",    "WANTED",   "UNBRIDLED","TIMELESS", "MAGNETIC", "LEGENDARY",
    "HOMEGROWN"});

// The nouns end most of the two-word and three-word names, but they also open some: DREAM CHASER,
// HEART OF GOLD, and both sides of an N' name. A new noun therefore has to read well in first and
// last place. Word lengths needn't be balanced against the other lists, because HorseNamer::Next
// drops a combination that is too long.
constexpr auto kNouns = std::to_array<std::string_view>({
    "ARROW",    "BANDIT",   "CAPTAIN",  "COMET",    "CROWN",    "DANCER",   "DREAM",
    "EAGLE",    "EMBER",    "EMPIRE",   "FALCON",   "FLAME",    "FORTUNE",  "GAMBLE",
    "GHOST",    "GLORY",    "HAWK",     "HERO",     "HONOR",    "HUNTER",   "JEWEL",
    "JOURNEY",  "KNIGHT",   "LEGEND",   "LION",     "MAJESTY",  "MARVEL",   "MELODY",
    "MIRAGE",   "MISSION",  "MONARCH",  "NOMAD",    "OUTLAW",   "PATRIOT",  "PHANTOM",
    "PILOT",    "PIRATE",   "PRINCE",   "PROMISE",  "QUEST",    "RAIDER",   "RANGER",
    "REBEL",    "RHYTHM",   "ROCKET",   "ROGUE",    "SABER",    "SAILOR",   "SCOUT",
    "SENTINEL", "SHADOW",   "SPARK",    "SPIRIT",   "STAR",     "STORM",    "STREAK",
    "SULTAN",   "SUMMIT",   "TEMPEST",  "THUNDER",  "TIGER",    "TITAN",    "TOPAZ",
    "TRAIL",    "TREASURE", "TROOPER",  "TYCOON",   "VALOR",    "VENTURE",  "VOYAGE",
    "WARRIOR",  "WHISPER",  "WIND",     "WIZARD",   "ACE",      "ADMIRAL",  "ANGEL",
    "ANTHEM",   "ARTIST",   "AVENGER",  "BALLAD",   "BARON",    "BEACON",   "BLADE",
    "BLAZE",    "BLOSSOM",  "BOLT",     "BREEZE",   "BRIDGE",   "BRONCO",   "BUCK",
    "BULLET",   "CACTUS",   "CANYON",   "CARNIVAL", "CASTLE",   "CHAMPION", "CHARM",
    "CHASE",    "CHIEF",    "CIRCUS",   "CLOUD",    "CLOVER",   "COBRA",    "COMMANDER",
    "CONQUEST", "CORSAIR",  "COUGAR",   "COWBOY",   "COYOTE",   "CRUSADER", "CYCLONE",
    "DAGGER",   "DAWN",     "DECREE",   "DELIGHT",  "DESTINY",  "DIAMOND",  "DIPLOMAT",
    "DRAGON",   "DRIFTER",  "DUCHESS",  "DUKE",     "DYNASTY",  "ECHO",     "ECLIPSE",
    "EDGE",     "EMISSARY", "ENVOY",    "EXPRESS",  "FABLE",    "FANTASY",  "FEATHER",
    "FIRE",     "FLASH",    "FLIGHT",   "FLYER",    "FORCE",    "FOX",      "FREEDOM",
    "FRONTIER", "FURY",     "GALAXY",   "GALE",     "GAMBIT",   "GARDEN",   "GENERAL",
    "GENIUS",   "GIANT",    "GLACIER",  "GOLD",     "GOVERNOR", "GRACE",    "GRIFFIN",
    "GUARDIAN", "GYPSY",    "HARMONY",  "HARBOR",   "HEART",    "HEIR",     "HORIZON",
    "HURRICANE","IDOL",     "IMAGE",    "IMPULSE",  "INFERNO",  "ISLAND",   "JACKPOT",
    "JAGUAR",   "JESTER",   "JUBILEE",  "JUSTICE",  "KINGDOM",  "LANCER",   "LASER",
    "LEGACY",   "LIBERTY",  "LIGHTNING","LOCOMOTIVE","LOTUS",   "MAESTRO",  "MAGNATE",
    "MAGNOLIA", "MANDATE",  "MARINER",  "MARSHAL",  "MAVERICK", "MEADOW",   "MEMORY",
    "MERCHANT", "MERIT",    "METEOR",   "MIRACLE",  "MOMENT",   "MONSOON",  "MOON",
    "MUSTANG",  "MYSTERY",  "NATION",   "NEBULA",   "NECTAR",   "ODYSSEY",  "OMEN",
    "ORACLE",   "ORBIT",    "ORCHID",   "PAGEANT",  "PALACE",   "PANTHER",  "PARADE",
    "PARADISE", "PASSAGE",  "PASSION",  "PEARL",    "PEGASUS",  "PHOENIX",  "PIONEER",
    "PLANET",   "POET",     "PORTRAIT", "POWER",    "PRAIRIE",  "PRIDE",    "PROPHET",
    "PULSE",    "PUMA",     "QUARTZ",   "RADIANCE", "RAINBOW",  "RAVEN",    "REALM",
    "REDEMPTION","REGENT",  "RELIC",    "REMEDY",   "RIDDLE",   "RIVAL",    "ROAD",
    "ROBIN",    "ROMANCE",  "ROSE",     "RUBY",     "RUMOR",    "RUNNER",   "SAGA",
    "SAPPHIRE", "SCEPTER",  "SECRET",   "SERENADE", "SHERIFF",  "SIGNAL",   "SIREN",
    "SKY",      "SMILE",    "SONG",     "SOVEREIGN","SPARROW",  "SPECTER",  "SPHINX",
    "SPLASH",   "STALLION", "STAMPEDE", "STATESMAN","STORY",    "STRIKE",   "SUNRISE",
    "SUNSET",   "SWAGGER",  "SWORD",    "SYMPHONY", "TALISMAN", "TANGO",    "TEMPO",
    "THRILL",   "TIDE",     "TORNADO",  "TORCH",    "TRIBUTE",  "TRIUMPH",  "TROPHY",
    "TRUMPET",  "TWISTER",  "TYPHOON",  "UNION",    "UTOPIA",   "VALLEY",   "VANGUARD",
    "VELOCITY", "VERDICT",  "VICTORY",  "VIKING",   "VIPER",    "VISION",   "VOYAGER",
    "WALTZ",    "WANDERER", "WAVE",     "WHIRLWIND","WILDCAT",  "WILLOW",   "WINNER",
    "WONDER",   "ZEPHYR",   "BOURBON",  "WHISKEY",  "MOJO",     "TEA",      "MONEY",
    "TICKET",   "PARTNER",  "SPUR",     "SADDLE",   "RODEO",    "BANJO",    "FIDDLE",
    "HIGHWAY",  "LANTERN",  "COMPASS",  "ANCHOR",   "HAMMER",   "ENGINE",   "GAMBLER",
    "SPEECH",   "TALE",     "TRICK",    "WAGER",    "BET",      "BLUFF",    "DEAL",
    "POINT",    "SHOT",     "STRIDE",   "SPEED",    "RUSH",     "FEVER"});

// Second words that make a role of the first: STORM CHASER, RIVER KING.
constexpr auto kAgents = std::to_array<std::string_view>({
    "CHASER",  "RUNNER",  "DANCER",  "KING",    "QUEEN",   "HUNTER",  "SEEKER",  "MAKER",
    "BREAKER", "RIDER",   "SINGER",  "WALKER",  "CATCHER", "JUMPER",  "KEEPER",  "TAMER",
    "RAIDER",  "DREAMER", "FIGHTER", "LOVER",   "SHAKER",  "STRIKER", "SLINGER", "SPINNER",
    "TRADER",  "ROLLER",  "BLASTER", "CRUISER", "DRIFTER", "ROCKER",  "WINDER",  "BOSS",
    "BARON",   "LORD",    "PRINCE",  "STAR",    "LEGEND",  "MASTER",  "EXPRESS", "ROYALTY",
    "CHIEF",   "SCOUT",   "BANDIT",  "PATROL",  "RUN",     "DASH",    "FLIGHT",  "TALE"});

// These are stored without the possessive ending. Candidate appends 'S to whichever word it draws,
// so MOLLY and DREAM give MOLLY'S DREAM, and an entry must be a singular form that takes the
// ending.
constexpr auto kOwners = std::to_array<std::string_view>({
    "MOLLY",  "DADDY",  "MAMA",   "PAPA",   "GRANNY", "UNCLE",  "JACK",   "CHARLIE",
    "SALLY",  "ANNIE",  "BILLY",  "BOBBY",  "JOHNNY", "TOMMY",  "LUCY",   "MAGGIE",
    "KATIE",  "SAM",    "BEN",    "MAX",    "LEO",    "RUBY",   "ROSIE",  "LILY",
    "HANNAH", "EMMA",   "JAKE",   "LUKE",   "ROXY",   "DIXIE",  "JESSIE", "FRANKIE",
    "GEORGIE","HARRY",  "NELLIE", "SADIE",  "GRACIE", "TESSA",  "COOPER", "HENRY",
    "ELLIE",  "JOEY",   "WILLIE", "RAY",    "BUCK",   "DOC",    "SISTER", "BROTHER",
    "COWBOY", "BOSS",   "CHIEF",  "KING",   "QUEEN",  "PRINCE", "BARON",  "MOTHER",
    "FATHER", "ANGEL",  "DEVIL",  "GYPSY",  "SAILOR", "RANGER", "HUNTER", "GAMBLER",
    "LADY",   "MISTER", "SKIPPER","ROOKIE", "TRAVELER","NOAH",  "OWEN",   "MIA",
    "ZOE",    "IVY",    "LOLA",   "STELLA", "HAZEL",  "CLARA",  "FINN",   "GUS",
    "OTIS",   "HANK",   "WYATT",  "CODY",   "DALLAS", "REBA",   "DOLLY",  "PEGGY",
    "BETTY",  "DOTTIE", "VINNIE", "TONY",   "RICO",   "PACO",   "NICO",   "MARCO"});

// Each verb is followed by THE and a noun, as in CATCH THE WIND, so an entry has to be a plain
// command that takes a direct object.
constexpr auto kVerbs = std::to_array<std::string_view>({
    "CATCH",  "CHASE",  "RIDE",   "SEIZE",  "STEAL",  "CROSS",  "CLIMB",  "STORM",
    "BEAT",   "RULE",   "OWN",    "LIGHT",  "SHAKE",  "BREAK",  "RUN",    "JUMP",
    "HOLD",   "BRING",  "FOLLOW", "FIND",   "ROCK",   "SPLIT",  "WIN",    "SEND",
    "STRIKE", "TAKE",   "CALL",   "PLAY",   "BEND",   "FLIP",   "TURN",   "SPIN",
    "SAVE",   "RAISE",  "PASS",   "FEEL",   "READ",   "WALK",   "TOUCH",  "WAKE",
    "STOP",   "PUSH",   "TRUST",  "COUNT",  "NAME",   "FACE",   "FIGHT",  "SELL",
    "BUY",    "BURN",   "PAINT",  "DRAW",   "STIR",   "TEST",   "MIND",   "MEET",
    "CLEAR",  "HEAR",   "ROLL",   "LEAD"});

// A place stands directly before a noun, as in TEXAS STORM, with no linking word between them.
constexpr auto kPlaces = std::to_array<std::string_view>({
    "TEXAS",    "CAROLINA", "KENTUCKY", "DAKOTA",   "MONTANA",  "NEVADA",   "ALASKA",
    "GEORGIA",  "VIRGINIA", "ALABAMA",  "ARIZONA",  "OREGON",   "MAINE",    "OHIO",
    "IOWA",     "JERSEY",   "BROADWAY", "MEMPHIS",  "AUSTIN",   "DENVER",   "BOSTON",
    "DETROIT",  "HOUSTON",  "CHICAGO",  "HAVANA",   "RIO",      "CAIRO",    "DUBLIN",
    "MONACO",   "PARIS",    "LONDON",   "ROMA",     "TUSCANY",  "SAHARA",   "ATLAS",
    "ALAMO",    "TAHOE",    "SEDONA",   "YUKON",    "MAUI",     "BAYOU",    "DIXIE",
    "SONORA",   "TIJUANA",  "CALGARY",  "OTTAWA",   "QUEBEC",   "MANHATTAN"});

// The hyphen keeps each entry a single word for Join, so RED-HOT and EMBER become RED-HOT EMBER.
// The hyphen counts towards the name's length like any letter.
constexpr auto kHyphenated = std::to_array<std::string_view>({
    "RED-HOT",     "HIGH-FLYING", "WELL-ARMED",  "HALF-MOON",   "TWO-STEP",
    "QUICK-SILVER","SURE-FIRE",   "SMASH-UP",    "KNOCK-OUT",   "ALL-STAR",
    "HOT-FOOT",    "SHOW-OFF",    "FAR-OUT",     "HIGH-STAKES", "DOUBLE-DARE",
    "TOP-SHELF",   "HEAD-START",  "FULL-TILT",   "NON-STOP",    "HIGH-NOON",
    "TRUE-BLUE",   "GO-GETTER",   "OFF-BEAT",    "LOW-KEY",     "ONE-EYED",
    "LONG-SHOT",   "HARD-KNOCK",  "BACK-FORTY",  "WILD-EYED",   "GOLD-LEAF",
    "RAPID-FIRE",  "SILVER-TONGUED"});

// This pool of complete names is small, which is why it gets only 1 draw in 100. Each can be
// handed out once by a namer; after that the draw is a duplicate and HorseNamer::Next tries again.
// Some can also be built from the compound lists below, such as STORMCHASER from STORM and CHASER,
// and the used-name check covers that overlap too.
constexpr auto kSingleWords = std::to_array<std::string_view>({
    "THUNDERSTRUCK", "MOONSHINE",   "SKYWALKER",   "FIRECRACKER", "WILDFIRE",
    "STARDUST",      "HIGHLANDER",  "NIGHTHAWK",   "SUNDANCE",    "MAVERICK",
    "GUNSMOKE",      "STAGECOACH",  "BLOCKBUSTER", "WINDJAMMER",  "TRAILBLAZER",
    "HEARTBREAKER",  "SHOWSTOPPER", "GAMECHANGER", "STORMCHASER", "DAYBREAK",
    "BRAVEHEART",    "LIONHEART",   "BLUEGRASS",   "MOONRAKER",   "SILVERADO",
    "HORSEPOWER",    "QUICKSTEP",   "BACKSTRETCH", "HOMESTRETCH", "PACESETTER",
    "SPITFIRE",      "STARGAZER",   "DRAGONFLY",   "TUMBLEWEED",  "WHIPLASH",
    "JUGGERNAUT",    "CANNONBALL",  "HALLELUJAH",  "RENEGADE",    "ZIGZAG"});

// Single words made of two: SKYRUNNER, GOLDBLAZE.
constexpr auto kCompoundHeads = std::to_array<std::string_view>({
    "SKY",   "STAR",  "MOON",  "SUN",   "FIRE",  "STORM", "THUNDER", "WIND",  "GOLD",  "SILVER",
    "IRON",  "NIGHT", "DAY",   "SEA",   "RIVER", "STONE", "WILD",    "DREAM", "SPEED", "HEART",
    "SNOW",  "RAIN",  "SHADOW","BLUE",  "RED",   "HIGH",  "FAR",     "QUICK", "FREE",  "BRIGHT"});
// A tail is glued to a head with no space, so STAR and LIGHT give STARLIGHT. Several words are in
// both lists because they work at either end.
constexpr auto kCompoundTails = std::to_array<std::string_view>({
    "RUNNER", "WALKER", "DANCER", "CHASER", "FIRE",  "BOLT",  "STORM", "LIGHT", "HAWK",  "WING",
    "HEART",  "STAR",   "FALL",   "BLAZE",  "SONG",  "STRIKE","DUST",  "FLASH", "KING",  "QUEEN",
    "RIDER",  "MAKER",  "BREAKER","CATCHER","GLOW",  "RISE",  "SHINE", "STREAM","FIRE",  "BIRD"});

// Invented names of two to four syllables: KALOMIRA, ZENTARO.
constexpr auto kSyllables = std::to_array<std::string_view>({
    "KA", "LO", "RI", "MA", "ZEN", "TA", "VI", "DO", "SE", "NA", "RO", "BEL", "LA", "MI", "TO",
    "AR", "EL", "IN", "OR", "US", "QUA", "DRA", "MON", "TI", "CO", "SA", "VEN", "LI", "NO", "GRA"});

// What a NOUN OF ... name is made of: HEART OF GOLD, KING OF SPEED.
constexpr auto kOfWords = std::to_array<std::string_view>({
    "GOLD",   "GLORY",  "FIRE",   "THUNDER", "DESTINY", "FORTUNE", "HONOR",  "STEEL",  "SILVER",
    "DREAMS", "SPEED",  "KINGS",  "STARS",   "SPADES",  "HEARTS",  "DIAMONDS","LIGHT", "TIME",
    "STONE",  "WAR",    "PEACE",  "WONDER",  "MAGIC",   "NOTE",    "CLASS",   "COURAGE","VALOR",
    "SPIRIT", "HOPE",   "FLAME",  "JOY",     "SORROWS", "SECRETS", "FAME",    "SUMMER", "DAWN"});

// These are used only for female horses, after an adjective, as in SWEET BELLE. Candidate never
// reaches this list when female is false, so an entry may be plainly feminine.
constexpr auto kSuffixWords = std::to_array<std::string_view>({
    "BELLE", "LASS", "GIRL", "PRINCESS", "ROSE", "LADY", "DIVA", "MISS", "SISTER", "MAMA"});

// ---- people's name words ----

struct WeightedName {
  // A view of a string literal, in upper case without accents like the rest of the lists.
  std::string_view name;
  // A share relative to the other entries of the same list, not a percentage. PickWeighted adds
  // the shares up itself, so they need not reach a fixed total. An entry of weight 30 comes up
  // fifteen times as often as one of weight 2, and an entry of weight 0 would never be drawn.
  uint32_t weight;
};

// Frequency-weighted, so that a handful of surnames recur across a registry and
// typing three letters of one still leaves a list to choose from.
constexpr auto kHispanicSurnames = std::to_array<WeightedName>({
    {"GARCIA", 30},    {"RODRIGUEZ", 28}, {"MARTINEZ", 26}, {"HERNANDEZ", 26}, {"LOPEZ", 24},
    {"GONZALEZ", 24},  {"PEREZ", 20},     {"SANCHEZ", 18},  {"RAMIREZ", 18},   {"TORRES", 16},
    {"FLORES", 14},    {"RIVERA", 16},    {"GOMEZ", 14},    {"DIAZ", 14},      {"CRUZ", 12},
    {"REYES", 12},     {"MORALES", 12},   {"ORTIZ", 14},    {"CASTILLO", 10},  {"CHAVEZ", 10},
    {"RAMOS", 10},     {"RUIZ", 10},      {"ALVAREZ", 10},  {"MENDOZA", 8},    {"VARGAS", 8},
    {"CASTRO", 8},     {"JIMENEZ", 8},    {"MORENO", 8},    {"ROMERO", 8},     {"HERRERA", 8},
    {"MEDINA", 6},     {"AGUILAR", 6},    {"VASQUEZ", 6},   {"CASTELLANO", 5}, {"CONTRERAS", 5},
    {"DELGADO", 5},    {"FIGUEROA", 5},   {"GUERRERO", 5},  {"LEON", 5},       {"MARQUEZ", 5},
    {"NAVARRO", 5},    {"ORTEGA", 5},     {"PACHECO", 4},   {"PADILLA", 4},    {"PENA", 4},
    {"ROSARIO", 6},    {"SANTANA", 5},   {"SANTOS", 6},     {"SOTO", 5},       {"SUAREZ", 5},
    {"VALDEZ", 5},     {"VEGA", 5},       {"VELAZQUEZ", 5}, {"ZAYAS", 3},      {"ARROYO", 4},
    {"BARBOSA", 3},    {"BRAVO", 3},      {"CABRERA", 4},   {"CAMACHO", 4},    {"CORTES", 2},
    {"CEDENO", 3},     {"CORDERO", 4},    {"DELACRUZ", 3},  {"ESPINOZA", 4},   {"FUENTES", 3},
    {"GALVAN", 2}, {"IGLESIAS", 3},   {"LARA", 3},   {"LUNA", 3},    {"MOJICA", 3},
    {"NUNEZ", 4},      {"OLIVARES", 3},   {"PRADO", 3},      {"QUINONEZ", 3},   {"ROCCO", 2},
    {"SALAZAR", 3},       {"SERRANO", 3},    {"TRUJILLO", 3},  {"VALENZUELA", 3}, {"VILLA", 3},
    {"ZAMORA", 3},     {"BECERRA", 2},  {"CAMPOS", 3},    {"ACOSTA", 4}});

// The five most frequent entries carry 30, 24, 22, 20 and 20, so they recur often while the tail
// at 2 or 3 adds variety. Some surnames contain an apostrophe, so code that reads or compares the
// names can't assume letters only.
constexpr auto kOtherSurnames = std::to_array<WeightedName>({
    {"SMITH", 30},    {"JOHNSON", 24},  {"WILLIAMS", 22}, {"BROWN", 20},    {"JONES", 20},
    {"MILLER", 16},   {"DAVIS", 16},    {"WILSON", 12},   {"ANDERSON", 12}, {"TAYLOR", 12},
    {"THOMAS", 10},   {"MOORE", 10},    {"JACKSON", 10},  {"MARTIN", 10},   {"LEE", 10},
    {"THOMPSON", 10}, {"WHITE", 10},    {"HARRIS", 8},    {"CLARK", 8},     {"LEWIS", 8},
    {"ROBINSON", 8},  {"WALKER", 8},    {"YOUNG", 8},     {"ALLEN", 8},     {"KING", 8},
    {"WRIGHT", 8},    {"SCOTT", 8},     {"HILL", 8},      {"GREEN", 8},     {"ADAMS", 8},
    {"BAKER", 6},     {"NELSON", 6},    {"CARTER", 6},    {"MITCHELL", 6},  {"ROBERTS", 6},
    {"TURNER", 6},    {"PHILLIPS", 6},  {"CAMPBELL", 6},  {"PARKER", 6},    {"EVANS", 6},
    {"EDWARDS", 6},   {"COLLINS", 6},   {"STEWART", 6},   {"MORRIS", 6},    {"MURPHY", 8},
    {"COOK", 5},      {"ROGERS", 5},    {"MORGAN", 5},    {"COOPER", 5},    {"PETERSON", 5},
    {"BAILEY", 5},    {"REED", 5},      {"KELLY", 6},     {"HOWARD", 5},    {"COX", 5},
    {"WARD", 5},      {"RICHARDSON", 4},{"WATSON", 4},    {"BROOKS", 4},    {"WOOD", 4},
    {"BENNETT", 4},   {"GRAY", 4},      {"HUGHES", 4},    {"PRICE", 4},     {"SANDERS", 4},
    {"MYERS", 4},     {"LONG", 4},      {"ROSS", 4},      {"FOSTER", 4},    {"POWELL", 4},
    {"JENKINS", 4},   {"PERRY", 4},     {"RUSSELL", 4},   {"SULLIVAN", 5},  {"BELL", 4},
    {"O'BRIEN", 4},   {"O'CONNOR", 3},  {"O'NEILL", 3},   {"O'DWYER", 2},   {"MCCARTHY", 4},
    {"MCLAUGHLIN", 3},{"MCCANN", 2},    {"LARSEN", 2},  {"ROMANO", 3},    {"RUSSO", 3},
    {"DIMARCO", 2},   {"D'AMATO", 2},   {"D'ANGELO", 2},  {"ROSSI", 3},     {"ESPOSITO", 2},
    {"LEVINE", 2},    {"SCHWARTZ", 2},  {"WEAVER", 3},    {"FISHER", 3},    {"HAYES", 3},
    {"GRIFFIN", 3}});

// First names carry no weights: Pick gives each entry the same chance, and the repetition seen in
// a registry comes from the surnames.
constexpr auto kHispanicFirst = std::to_array<std::string_view>({
    "JOSE",    "LUIS",    "JUAN",    "CARLOS",   "JORGE",   "MIGUEL",  "ANGEL",   "JESUS",
    "RAFAEL",  "FRANCISCO","RICARDO","FERNANDO", "EDGAR",   "JAVIER",  "MANUEL",  "PEDRO",
    "ANTONIO", "ALEX",    "EDWIN",   "HECTOR",   "JULIO",   "MARIO",   "OSCAR",   "RAMON",
    "ROBERTO", "VICTOR",  "EDUARDO", "ERNESTO",  "FELIX",   "GABRIEL", "IVAN",    "JOEL",
    "JOSUE",   "JULIAN",  "KEVIN","LORENZO",     "MARCO",   "MARTIN",  "NOEL",    "OMAR",
    "ORLANDO", "PABLO",   "RENE",    "REYNALDO", "RODRIGO", "RUBEN",   "SAMUEL",  "SANTIAGO",
    "SERGIO",  "SILVIO",  "TOMAS",   "UMBERTO",  "WILMER",  "XAVIER",  "YAMIL",   "ABEL",
    "ADRIAN",  "ALBERTO", "ARMANDO", "CESAR",    "DANIEL",  "EMILIO",  "ISRAEL",  "MARIA"});

// This list serves the other surnames and also 15 in 100 of the Hispanic ones, so its entries may
// appear beside either surname list.
constexpr auto kOtherFirst = std::to_array<std::string_view>({
    "JOHN",    "MICHAEL", "DAVID",   "JAMES",    "ROBERT",  "WILLIAM", "RICHARD", "THOMAS",
    "MARK",    "STEVEN",  "PAUL",    "KENNETH",  "KEVIN",   "BRIAN",   "GARY",    "TIMOTHY",
    "JEFFREY", "SCOTT",   "ERIC",    "GREGORY",  "RONALD",  "DONALD",  "DOUGLAS", "PETER",
    "PATRICK", "DENNIS",  "WAYNE",   "TODD",     "CHAD",    "BRAD",    "KELLY",   "SHANE",
    "DALE",    "RUSTY",   "BUDDY",   "RANDY",    "RODNEY",  "DARRELL", "CLINTON", "TYLER",
    "CODY",    "COREY",   "TRAVIS",  "DUSTIN",   "JUSTIN",  "MARY",    "SUSAN",   "LINDA",
    "KAREN",   "NANCY",   "LISA",    "DONNA",    "CAROL",   "SANDRA",  "DEBORAH", "AMY",
    "JENNIFER","ANGELA",  "MELISSA", "JANE",     "RACHEL",  "CHRISTINE","KAYLA",  "SOPHIE"});

// Draws a name with a chance proportional to its weight by laying the weights end to end and
// finding the stretch that a random number falls into. With SMITH 30, JOHNSON 24 and WILLIAMS 22,
// the numbers 0 to 29 mean SMITH, 30 to 53 JOHNSON and 54 to 75 WILLIAMS.
template <size_t N>
std::string_view PickWeighted(Rng& rng, const std::array<WeightedName, N>& names) {
  // The total is summed on every call, so weights can be edited without keeping a separate
  // constant in step. It must come out above zero for the draw below to have a range.
  uint32_t total = 0;
  for (const auto& n : names) total += n.weight;
  uint32_t r = rng.Below(total);
  for (const auto& n : names) {
    // For r = 60 in the list of other surnames, 60 is not below 30 and leaves 30, 30 is not below
    // 24 and leaves 6, and 6 is below 22, so the result is WILLIAMS.
    if (r < n.weight) return n.name;
    // This is reached only when r is at least n.weight, so the unsigned subtraction can't wrap
    // around.
    r -= n.weight;
  }
  // As r starts below the total, the loop returns before it runs out of entries. This line gives
  // the function a value on every path.
  return names[N - 1].name;
}

// Builds the spaced names. The words of a braced list are evaluated from left to right, so the
// Pick calls in a Join({...}) draw from the generator in reading order.
std::string Join(std::initializer_list<std::string_view> words) {
  std::string s;
  for (std::string_view w : words) {
    // The space goes in front of every word but the first, so the result has no space at either
    // end to count against the length limit.
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

}  // namespace

// Chooses a name pattern and fills it from the lists, without checking length or earlier use; Next
// does both. The limits on kind are cumulative, so a pattern's share is its limit minus the one
// before: kind 50 fails kind < 48 and passes kind < 56, a pattern with 8 in 100. Moving one limit
// also changes the share of the pattern after it. The shares apply to candidates, so patterns that
// are often too long or already used end up rarer among the names given out.
std::string HorseNamer::Candidate(bool female) {
  const int kind = rng_.Range(0, 99);
  // One word: 18 in 100.
  if (kind < 1) return std::string(Pick(rng_, kSingleWords));
  if (kind < 6) return std::string(Pick(rng_, kCompoundHeads)) + std::string(Pick(rng_, kCompoundTails));
  // The 12 in 100 for invented names is the largest share among the one-word patterns, and the
  // pool can bear it: two to four of 30 syllables make 900 + 27,000 + 810,000 sequences.
  if (kind < 18) {
    std::string word;
    const int syllables = rng_.Range(2, 4);
    // Syllables have two or three letters and may repeat, so the word is between 4 and 12 letters
    // long.
    for (int i = 0; i < syllables; ++i) word += Pick(rng_, kSyllables);
    return word;
  }
  // Two words: 57 in 100.
  if (kind < 48) return Join({Pick(rng_, kAdjectives), Pick(rng_, kNouns)});
  if (kind < 56) return Join({Pick(rng_, kNouns), Pick(rng_, kAgents)});
  if (kind < 63) return std::string(Pick(rng_, kOwners)) + "'S " + std::string(Pick(rng_, kNouns));
  if (kind < 68) return Join({Pick(rng_, kPlaces), Pick(rng_, kNouns)});
  if (kind < 71) return Join({Pick(rng_, kHyphenated), Pick(rng_, kNouns)});
  // The only pattern that looks at the horse's sex. The other patterns draw from the same lists
  // for all horses, so a word like QUEEN or KING can turn up for either sex.
  if (kind < 75) {
    if (female) {
      // Within the female share, 30 in 100 put the feminine word last, as in SWEET BELLE, and the
      // rest put a title first, as in LADY LUCK would if LUCK were a noun here. The extra Percent
      // draw happens only for females, so changing a horse's sex can shift the random sequence for
      // everything named after it.
      if (rng_.Percent(30)) return Join({Pick(rng_, kAdjectives), Pick(rng_, kSuffixWords)});
      static constexpr auto kTitles = std::to_array<std::string_view>({"MISS", "LADY", "MADAME", "MS."});
      return Join({Pick(rng_, kTitles), Pick(rng_, kNouns)});
    }
    static constexpr auto kTitles =
        std::to_array<std::string_view>({"MR.", "SIR", "DR.", "CAPTAIN", "ST."});
    return Join({Pick(rng_, kTitles), Pick(rng_, kNouns)});
  }
  // Three words: 25 in 100.
  if (kind < 81) return Join({Pick(rng_, kVerbs), "THE", Pick(rng_, kNouns)});
  // The longest patterns start here. BOLD STORM CHASER has 17 characters with its spaces, and
  // longer words can push a name past the limit, in which case Next discards it.
  if (kind < 87) return Join({Pick(rng_, kAdjectives), Pick(rng_, kNouns), Pick(rng_, kAgents)});
  if (kind < 90) return Join({Pick(rng_, kNouns), "OF", Pick(rng_, kOfWords)});
  if (kind < 94) return Join({Pick(rng_, kAdjectives), Pick(rng_, kAdjectives), Pick(rng_, kNouns)});
  if (kind < 98) return Join({"THE", Pick(rng_, kAdjectives), Pick(rng_, kNouns)});
  // Takes the remaining kinds, 98 and 99, without a test, so every value of kind yields a name.
  return Join({Pick(rng_, kNouns), "N'", Pick(rng_, kNouns)});
}

// Draws candidates until one fits the length limit and is new to this namer. Each rejected
// candidate has already used up random numbers, so the names given out earlier and the length
// limit both influence what later calls return.
std::string HorseNamer::Next(bool female) {
  for (int attempt = 0;; ++attempt) {
    std::string name = Candidate(female);
    // A name that is too long is dropped, not cut, so no horse gets a clipped word. The continue
    // still runs ++attempt, so these rejections count towards the fallback below.
    if (name.size() > kMaxHorseNameLength) continue;
    // The insert tests and records the name in one step: second is true only if the name was not
    // in the set yet.
    if (used_.insert(name).second) return name;
    if (attempt > 10000) {
      // The word lists hold far more names than any scale asks for; reaching this
      // means the lists were cut, so fall back to numbered names rather than loop.
      std::string numbered = name.substr(0, 12) + " " + std::to_string(used_.size());
      // The numbered name has to pass the same two checks. With 500 names used, MIDNIGHT THUNDER
      // is cut to its first 12 characters and becomes MIDNIGHT THU 500. If the result is too long
      // or taken, the loop goes on with a fresh candidate.
      if (numbered.size() <= kMaxHorseNameLength && used_.insert(numbered).second) return numbered;
    }
  }
}

// Builds a name with the surname first, then the first name, an optional initial and an optional
// JR., as in SMITH JOHN A. JR. The choice made on the first line decides which lists and which
// percentages apply to the rest.
std::string PersonNamer::Candidate() {
  const bool hispanic = rng_.Percent(trade_ == Trade::kJockey ? 72 : 40);
  std::string last(hispanic ? PickWeighted(rng_, kHispanicSurnames)
                            : PickWeighted(rng_, kOtherSurnames));
  // The test on hispanic comes first, so the Percent draw is skipped for other names. Swapping the
  // two operands would use an extra random number and change the names that follow.
  if (hispanic && rng_.Percent(4)) {
    last += '-';
    last += PickWeighted(rng_, kHispanicSurnames);
  }
  std::string first(hispanic ? (rng_.Percent(85) ? Pick(rng_, kHispanicFirst) : Pick(rng_, kOtherFirst))
                             : Pick(rng_, kOtherFirst));
  std::string name = last + " " + first;
  if (rng_.Percent(hispanic ? 45 : 30)) {
    name += ' ';
    // Below(26) gives 0 to 25, which maps to the letters A to Z.
    name += static_cast<char>('A' + rng_.Below(26));
    name += '.';
  }
  if (!hispanic && rng_.Percent(4)) name += " JR.";
  return name;
}

// Repeats until a name is new to this namer. A repeated surname is fine, as only the full text
// must differ: GARCIA JOSE and GARCIA JOSE A. count as two people. Length is not checked here, and
// a double surname with a first name and initial can reach 34 characters, as in
// VALENZUELA-CASTELLANO FRANCISCO A.
std::string PersonNamer::Next() {
  for (;;) {
    std::string name = Candidate();
    if (used_.insert(name).second) return name;
  }
}

}  // namespace turfbook::sampledata
