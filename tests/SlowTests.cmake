# Cases that take a second or more by themselves: each is labelled "slow", so
# a quick local run can leave them out (ctest -LE slow); CI runs them all.
# The list is measured, not guessed: scripts/slow-tests.sh reads the case
# times of ctest runs, names the cases whose label disagrees with them, and
# with --cmake prints this list from them. Most cases here run a whole
# inversion or kernel on the default sounding.
set(ZELT_SLOW_TESTS
  # app_tests
  InverseCommandsTest.FreeSpaceNoiseHasTheRequestedSignalToNoiseRatio
  InverseCommandsTest.FreeSpaceRunsEveryMethod
  InverseCommandsTest.LibraryOccamFitsNoiseFreeDataInBothModes
  InverseCommandsTest.LibraryOccamInvertsDataWithTheSetupsNoise
  InverseCommandsTest.MissingLibraryShowsTheMessageAndChangesNothing
  InverseCommandsTest.OwnOccamConstraintFromThePrompt
  InverseCommandsTest.OwnOccamFitsNoiseFreeDataAndWritesItsFiles
  InverseCommandsTest.ProgressWindowWhileTheEngineWorks
  MainWindowTest.AccuracyCheckRefusesAPulseIndexOutsideThePulses
  MainWindowTest.AccuracyCheckWritesItsFilesAndDrawsTheTestModel
  # engine_tests
  FreeSpaceInversionTest.EachMethodInvertsNoiseFreeSyntheticData
  FreeSpaceInversionTest.MissingLibraryOrRoutineLeavesTheDataAndOnlyTheMatrixFiles
  FreeSpaceInversionTest.SearchTriesFiftyParametersAndKeepsTheBest
  FreeSpaceInversionTest.WaterOfAFreeSpaceEarthIsRecoveredInTrueUnits
  Inversion1DTest.IdentityConstraintOnTheDefaultSoundingDecomposesEveryTrial
  Inversion1DTest.SweepBracketsTheChosenFactorWhateverTheSignal
  KernelCheckTest.DefaultSoundingCellsAgreeWithInterpolationAndIntegration
  KernelCheckTest.PulsesAndCellCountsBeyondTheTablesAreRefused
  OccamByLibraryTest.NoiseFreeDataFromAKnownModelAreFitted
  OccamByLibraryTest.SuccessLeavesTheSolvedModelBeforeClampingInWC
  TZELTTest.FieldKernelOrE0ThatIsNotFiniteIsRefusedAndChangesNothing
  # library_tests
  LCurveScan.RoughnessOfNearlyFlatModelsIsNeverNegative
  LsSvdTest.ReadsOnlyTheRecordsItNeeds
  T2ProcessTest.TwoComponentDecaysThroughEveryMethod
  T2Recovery.NnlsMisfitDoesNotDependOnTheScalesOfTheKernelColumns
  T2Recovery.NoiseFreeDecaysAreRecoveredByEveryMethod
  T2Recovery.NoisyDecaysReachTheNonNegativeOptimumThroughEveryEntry
  T2Recovery.PlainSolutionSpreadIsTheNoiseForEverySolverThatFormsOne
)
