/* An add-on's library for the doctor's situations. Built with
 * SITUATION_IMPORT it calls a function of the library it is linked against,
 * so that its import table names that library (which the situation leaves
 * out); built without, it is that library. */
#ifdef SITUATION_IMPORT
__declspec(dllimport) int SituationNeeds(void);
__declspec(dllexport) int ShipStart(void)
{
    return SituationNeeds();
}
#else
__declspec(dllexport) int SituationNeeds(void)
{
    return 1;
}
#endif
