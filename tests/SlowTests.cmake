# Cases that take a second or more of processor time: each is labelled
# "slow", so a quick local run can leave them out (ctest -LE slow); CI runs
# them all. The list is measured, not guessed: every case runs under
# zelt_case_time, which writes its processor time into ctest's log, and
# scripts/slow-tests.sh reads those times. A case of a second or more must be
# here, a case under a quarter of a second must not, and a case between may be
# or not, so that a log from another machine or a loaded one keeps to the list;
# the list holds the cases from half a second up (scripts/slow-tests.sh
# --write makes it anew from logs). Most cases here run a whole inversion or
# kernel on the default sounding, or start many processes.
set(ZELT_SLOW_TESTS
  # app_tests
  InverseCommandsTest.FactorBoxTakesFactorsUpToTheLimitAndRefusesTheRest
  InverseCommandsTest.FreeSpaceNoiseHasTheRequestedSignalToNoiseRatio
  InverseCommandsTest.FreeSpaceResultFileThatCannotBeWrittenIsNamedAndTheFitDrawn
  InverseCommandsTest.FreeSpaceRunsEveryMethod
  InverseCommandsTest.FreeSpaceSetsTheNoiseLevelFromItsDialog
  InverseCommandsTest.LibraryOccamFitsNoiseFreeDataInBothModes
  InverseCommandsTest.LibraryOccamInvertsDataWithTheSetupsNoise
  InverseCommandsTest.MissingLibraryShowsTheMessageAndChangesNothing
  InverseCommandsTest.OwnOccamConstraintFromThePrompt
  InverseCommandsTest.OwnOccamFitsNoiseFreeDataAndWritesItsFiles
  InverseCommandsTest.ProgressWindowWhileTheEngineWorks
  InverseCommandsTest.SearchWritesItsTableAndLeavesTheFitDrawnBefore
  InverseCommandsTest.SoundingsTheEngineCannotComputeShowItsReason
  MainWindowTest.AccuracyCheckOfSetupsAtTheLimitsWritesNumbersOnly
  MainWindowTest.AccuracyCheckRefusesAPulseIndexOutsideThePulses
  MainWindowTest.AccuracyCheckWritesItsFilesAndDrawsTheTestModel
  MainWindowTest.TwentyLayerModelLeavesThePhasePlotItsRoom
  # engine_tests
  FreeSpaceInversionTest.ATrialThatFailsEndsTheSearchNamingTheTrialAndItsFactor
  FreeSpaceInversionTest.EachMethodInvertsNoiseFreeSyntheticData
  FreeSpaceInversionTest.MissingLibraryOrRoutineLeavesTheDataAndOnlyTheMatrixFiles
  FreeSpaceInversionTest.NoiseFollowsTheSignalToNoiseRatioAndRepeats
  FreeSpaceInversionTest.ResultFileThatCannotBeWrittenIsNamedWithItsReason
  FreeSpaceInversionTest.SearchRefusesTheScansAndFactorsWithoutTrialsBeforeAnyTrial
  FreeSpaceInversionTest.SearchTriesFiftyParametersAndKeepsTheBest
  FreeSpaceInversionTest.WaterOfAFreeSpaceEarthIsRecoveredInTrueUnits
  Inversion1DTest.IdentityConstraintOnTheDefaultSoundingDecomposesEveryTrial
  Inversion1DTest.RecoversNoiseFreeSyntheticDataWithEachConstraint
  Inversion1DTest.SweepBracketsTheChosenFactorWhateverTheSignal
  KernelCheckTest.DefaultSoundingCellsAgreeWithInterpolationAndIntegration
  LoopField.FarPointsOverALayeredEarthMatchABruteForceIntegral
  OccamByLibraryTest.NoiseFreeDataFromAKnownModelAreFitted
  OccamByLibraryTest.SuccessLeavesTheSolvedModelBeforeClampingInWC
  TZELTTest.FieldKernelOrE0ThatIsNotFiniteIsRefusedAndChangesNothing
  # library_tests
  ExtremeInput.EveryRoutineAndTheDriverReturnAndNeverReportANonFiniteSuccess
  T2ProcessTest.TwoComponentDecaysThroughEveryMethod
  T2Recovery.MinimumLengthAndFlattestFitNearTheNonNegativeOptimum
  T2Recovery.NnlsMisfitDoesNotDependOnTheScalesOfTheKernelColumns
  T2Recovery.NoiseFreeDecaysAreRecoveredByEveryMethod
  T2Recovery.NoisyDecaysReachTheNonNegativeOptimumThroughEveryEntry
  T2Recovery.PlainSolutionSpreadIsTheNoiseForEverySolverThatFormsOne
)
